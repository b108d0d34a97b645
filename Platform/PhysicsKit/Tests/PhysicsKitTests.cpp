/*
 * Checks the kit from creating the foundation up to stepping whole scenes. Tests that simulate
 * make a scene over a dispatcher and a filter function, fill it with AddGroundAndBall, advance it
 * and then read the ball's pose. Refused calls are checked by their null or false result and often
 * by the number of reports in the fixture's errors, which adds up over a test, so one more refused
 * call shifts the later counts. Tests release the scenes they make before their local dispatcher
 * and the fixture's physics go away.
 */
#include <cmath>
#include "Platform/PhysicsKit/PxControllerManager.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPvd.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

using namespace physx;

namespace
{
// Solves every pair.
PxFilterFlags SolveAll(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                       PxPairFlags& flags, const void*, uint32_t)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// Suppresses pairs whose word 0 differ; records the words it saw.
std::vector<uint32_t> g_SeenWords;
PxFilterFlags SameWordOnly(PxFilterObjectAttributes, PxFilterData a, PxFilterObjectAttributes, PxFilterData b,
                           PxPairFlags& flags, const void*, uint32_t)
{
    // Recorded before the words are compared, so that suppressed pairs are seen too. The list is a
    // global because the shader is a plain function with no object to write to. Nothing guards it,
    // so this filter belongs with a dispatcher that runs tasks on the calling thread.
    g_SeenWords.push_back(a.word0);
    g_SeenWords.push_back(b.word0);
    if (a.word0 != b.word0)
        return PxFilterFlag::eSUPPRESS;
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// A static box whose top face is at y = 0 and a dynamic unit sphere starting at y = 3.
PxRigidDynamic* AddGroundAndBall(PxPhysics& physics, PxScene& scene, uint32_t groundWord, uint32_t ballWord)
{
    PxMaterial* material = physics.createMaterial(0.5f, 0.5f, 0.0f);
    PxRigidStatic* ground = physics.createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
    PxShape* box = physics.createShape(PxBoxGeometry(PxVec3(10.0f, 1.0f, 10.0f)), material);
    box->setSimulationFilterData(PxFilterData(groundWord, 0, 1, 0));
    ground->attachShape(*box);
    scene.addActor(*ground);
    PxRigidDynamic* ball = physics.createRigidDynamic(PxTransform(PxVec3(0.0f, 3.0f, 0.0f)));
    // With radius 1 the ball rests with its centre at y = 1, which is 2 below its start. Free fall
    // covers that in about 0.64 s, or 32 steps of 0.02 s.
    PxShape* sphere = physics.createShape(PxSphereGeometry(1.0f), material);
    sphere->setSimulationFilterData(PxFilterData(ballWord, 0, 2, 0));
    ball->attachShape(*sphere);
    scene.addActor(*ball);
    return ball;
}

// Fetches each step before starting the next, since simulate refuses to run while a step is
// unfetched. It returns void because ASSERT_TRUE needs that; a failed assertion leaves this
// function but not the test that called it.
void Step(PxScene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        ASSERT_TRUE(scene.simulate(0.02f));
        ASSERT_TRUE(scene.fetchResults(true));
    }
}
} // namespace

// A plain TEST, because the KitTest fixture would already hold the one foundation allowed.
TEST(PhysicsKitFoundation, OneFoundationAtATimeAndOnlyThisVersion)
{
    CountingAllocator allocator;
    RecordingErrors errors;
    EXPECT_EQ(nullptr, PxCreateFoundation(0x02000000, allocator, errors));
    PxFoundation* first = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors));
    // Two calls have been refused by now, but a single report is expected.
    ASSERT_EQ(1u, errors.reports.size());
    EXPECT_EQ(PxErrorCode::eINVALID_OPERATION, errors.reports[0].code);
    first->release();
    PxFoundation* again = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
    ASSERT_NE(nullptr, again);
    again->release();
    EXPECT_EQ(0, allocator.outstanding.load());
}

TEST_F(KitTest, ErrorLevelDecidesWhichReportsReachTheCallback)
{
    EXPECT_EQ(nullptr, physics->createShape(PxSphereGeometry(1.0f), nullptr));
    ASSERT_EQ(1u, errors.reports.size());
    EXPECT_EQ(PxErrorCode::eINVALID_PARAMETER, errors.reports[0].code);
    EXPECT_NE(std::string::npos, errors.reports[0].message.find("material is null"));

    // The level is a bit mask, not a threshold: clearing the bit of one code silences that code.
    // The call below still fails, but the count stays at 1.
    foundation->setErrorLevel(~static_cast<uint32_t>(PxErrorCode::eINVALID_PARAMETER));
    EXPECT_EQ(nullptr, physics->createShape(PxSphereGeometry(1.0f), nullptr));
    EXPECT_EQ(1u, errors.reports.size());
}

TEST_F(KitTest, SecondPhysicsObjectAndWrongVersionsAreRefused)
{
    // The fixture already holds a physics object, so this one is refused even though its version
    // is right.
    EXPECT_EQ(nullptr, PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr));
    EXPECT_EQ(nullptr, PxCreateCooking(0x03030000, *foundation, PxCookingParams(PxTolerancesScale())));
    EXPECT_EQ(2u, errors.reports.size());
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
    ASSERT_NE(nullptr, cooking);
    cooking->release();
    EXPECT_TRUE(PxInitExtensions(*physics, nullptr));
    PxCloseExtensions();
}

TEST_F(KitTest, NoVisualDebuggerIsAvailable)
{
    EXPECT_EQ(nullptr, PxCreatePvd(*foundation));
    EXPECT_EQ(nullptr, PxDefaultPvdSocketTransportCreate("127.0.0.1", 5425, 10));
    EXPECT_EQ(nullptr, PxDefaultPvdFileTransportCreate("file:out.pvd"));
}

TEST_F(KitTest, MaterialsListInCreationOrderAndReleaseLeavesIt)
{
    PxMaterial* first = physics->createMaterial(1.0f, 1.0f, 0.01f);
    PxMaterial* second = physics->createMaterial(0.2f, 0.3f, 0.4f);
    // A negative friction and a restitution above 1 are refused, and neither attempt may leave an
    // entry in the list, so the count below stays at 2.
    EXPECT_EQ(nullptr, physics->createMaterial(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(nullptr, physics->createMaterial(0.0f, 0.0f, 1.5f));
    ASSERT_EQ(2u, physics->getNbMaterials());
    PxMaterial* listed[2] = {};
    EXPECT_EQ(2u, physics->getMaterials(listed, 2));
    EXPECT_EQ(first, listed[0]);
    EXPECT_EQ(second, listed[1]);
    first->release();
    // The list closes up after a release, so second moves from index 1 to index 0. An index is
    // therefore no lasting handle to a material.
    EXPECT_EQ(1u, physics->getMaterials(listed, 2));
    EXPECT_EQ(second, listed[0]);
    EXPECT_EQ(0.4f, second->getRestitution());
}

TEST_F(KitTest, SceneDescriptorDefaultsFollowTheToleranceScale)
{
    PxTolerancesScale scale;
    scale.length = 2.0f;
    scale.speed = 10.0f;
    PxSceneDesc desc(scale);
    // The velocity threshold follows speed, 0.2 * 10 = 2, while the two distances follow length,
    // 0.04 * 2 = 0.08.
    EXPECT_FLOAT_EQ(2.0f, desc.bounceThresholdVelocity);
    EXPECT_FLOAT_EQ(0.08f, desc.frictionOffsetThreshold);
    EXPECT_FLOAT_EQ(0.08f, desc.ccdMaxSeparation);
    EXPECT_FALSE(desc.isValid()); // no shader, no dispatcher
    EXPECT_EQ(nullptr, physics->createScene(desc));
    // isValid adds no report of its own; the one counted here comes with the refused createScene.
    EXPECT_EQ(1u, errors.reports.size());
}

TEST_F(KitTest, ActorCountsRegionsAndControllerManager)
{
    InlineDispatcher dispatcher;
    PxScene* scene = MakeScene(dispatcher, &SolveAll);
    ASSERT_NE(nullptr, scene);
    PxScene* other = MakeScene(dispatcher, &SolveAll);
    PxRigidStatic* wall = physics->createRigidStatic(PxTransform());
    PxRigidDynamic* body = physics->createRigidDynamic(PxTransform());
    EXPECT_TRUE(scene->addActor(*wall));
    EXPECT_TRUE(scene->addActor(*body));
    // An actor belongs to one scene at a time, so the second scene refuses a body that the first
    // still holds.
    EXPECT_FALSE(other->addActor(*body));
    EXPECT_EQ(1u, scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC));
    EXPECT_EQ(1u, scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC));
    EXPECT_EQ(2u, scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC | PxActorTypeFlag::eRIGID_DYNAMIC));
    scene->removeActor(*wall);
    EXPECT_EQ(0u, scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC));
    // Removing an actor from its scene does not release it, and scene->release() no longer reaches
    // it, so the wall is released by hand.
    wall->release();

    PxBroadPhaseRegion region;
    // The returned value is the region's index, so the first valid result is 0 and must not be
    // read as a failure.
    EXPECT_EQ(0u, scene->addBroadPhaseRegion(region));
    EXPECT_EQ(1u, scene->addBroadPhaseRegion(region));
    EXPECT_EQ(2u, scene->getNbBroadPhaseRegions());

    PxControllerManager* controllers = PxCreateControllerManager(*scene);
    EXPECT_EQ(scene, &controllers->getScene());
    controllers->release();
    // The scene releases the body still in it.
    scene->release();
    other->release();
}

TEST_F(KitTest, ShapesRefuseBadGeometryTriggerSimulationMixAndNullMaterials)
{
    PxMaterial* material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    EXPECT_EQ(nullptr, physics->createShape(PxBoxGeometry(PxVec3(1.0f, 0.0f, 1.0f)), material));
    EXPECT_EQ(nullptr, physics->createShape(PxSphereGeometry(NAN), material));
    EXPECT_EQ(nullptr, physics->createShape(PxSphereGeometry(1.0f), material, true,
                                            PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eTRIGGER_SHAPE));
    PxShape* shape = physics->createShape(PxBoxGeometry(PxVec3(1.0f, 2.0f, 3.0f)), material);
    ASSERT_NE(nullptr, shape);
    // A shape keeps the geometry type it was created with: a sphere is refused and the box stays,
    // while another box is accepted. The refused setters below likewise leave the old material and
    // contact offset in place.
    shape->setGeometry(PxSphereGeometry(1.0f));
    EXPECT_EQ(PxGeometryType::eBOX, shape->getGeometryType());
    shape->setGeometry(PxBoxGeometry(PxVec3(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(PxVec3(4.0f, 5.0f, 6.0f), shape->getGeometry().box().halfExtents);
    PxMaterial* none = nullptr;
    shape->setMaterials(&none, 1);
    EXPECT_EQ(material, shape->getMaterial(0));
    shape->setContactOffset(-1.0f);
    EXPECT_FLOAT_EQ(0.02f, shape->getContactOffset());
    shape->setQueryFilterData(PxFilterData(1, 2, 3, 4));
    EXPECT_EQ(PxFilterData(1, 2, 3, 4), shape->getQueryFilterData());
    // Three refused creations, the sphere geometry, the null material and the negative contact
    // offset make six.
    EXPECT_EQ(6u, errors.reports.size());
    shape->release();
}

TEST_F(KitTest, BallFallsAndRestsOnTheGround)
{
    InlineDispatcher dispatcher;
    PxScene* scene = MakeScene(dispatcher, &SolveAll);
    PxRigidDynamic* ball = AddGroundAndBall(*physics, *scene, 0, 0);
    // 150 steps are 3 s, so after landing at about 0.64 s the ball has over 2 s to settle.
    Step(*scene, 150);
    EXPECT_NEAR(1.0f, ball->getGlobalPose().p.y, 0.05f);
    EXPECT_NEAR(0.0f, ball->getLinearVelocity().y, 0.05f);
    // One submitted task per step, as no completion task is passed to simulate.
    EXPECT_EQ(150, dispatcher.submitted);
    PxSimulationStatistics statistics;
    scene->getSimulationStatistics(statistics);
    EXPECT_EQ(1u, statistics.nbStaticBodies);
    EXPECT_EQ(1u, statistics.nbDynamicBodies);
    EXPECT_EQ(2u, statistics.nbShapes);
    scene->release();
}

TEST_F(KitTest, FilterShaderSeesFilterDataAndSuppressedPairsPassThrough)
{
    InlineDispatcher dispatcher;
    PxScene* scene = MakeScene(dispatcher, &SameWordOnly);
    // The global keeps its words between tests, so stale entries would spoil the sum below.
    g_SeenWords.clear();
    PxRigidDynamic* ball = AddGroundAndBall(*physics, *scene, 3, 5);
    Step(*scene, 100);
    EXPECT_LT(ball->getGlobalPose().p.y, -5.0f) << "a suppressed pair must not collide";
    ASSERT_GE(g_SeenWords.size(), 2u);
    // Which shape the filter gets first is not fixed, so the sum 8 is checked instead of each
    // word.
    EXPECT_EQ(3u + 5u, g_SeenWords[0] + g_SeenWords[1]);
    scene->release();
}

TEST_F(KitTest, StepRunsAsATaskBeforeItsContinuation)
{
    ThreadDispatcher dispatcher;
    PxScene* scene = MakeScene(dispatcher, &SolveAll);
    PxRigidDynamic* ball = AddGroundAndBall(*physics, *scene, 0, 0);
    FlagTask completion;
    // Leaves the caller holding one reference. The completion is run when the count reaches 0, so
    // it waits for both the step and the removeReference call below.
    completion.setContinuation(*scene->getTaskManager(), nullptr);
    ASSERT_TRUE(scene->simulate(0.02f, &completion));
    EXPECT_FALSE(scene->simulate(0.02f)) << "a second step before the results are fetched";
    // The step may be done already; the completion still waits for the caller's reference.
    EXPECT_GE(completion.getReference(), 1);
    EXPECT_FALSE(completion.ran.load());
    completion.removeReference();
    ASSERT_TRUE(scene->fetchResults(true));
    // Waits for the dispatcher's threads, so that the flag and the count can be read and no task
    // still uses completion when the test ends.
    dispatcher.Join();
    EXPECT_TRUE(completion.ran.load());
    EXPECT_EQ(0, completion.getReference());
    EXPECT_LT(ball->getGlobalPose().p.y, 3.0f);
    EXPECT_FALSE(scene->fetchResults(true)) << "no step to fetch";
    EXPECT_FALSE(scene->simulate(0.0f));
    scene->release();
}

TEST_F(KitTest, ResultsDoNotDependOnWhereTasksRun)
{
    float heights[2] = {};
    for (int run = 0; run < 2; ++run)
    {
        InlineDispatcher inlineDispatcher;
        ThreadDispatcher threadDispatcher;
        // The cast gives both branches of the conditional one common type.
        PxCpuDispatcher& dispatcher = run == 0 ? static_cast<PxCpuDispatcher&>(inlineDispatcher) : threadDispatcher;
        PxScene* scene = MakeScene(dispatcher, &SolveAll);
        PxRigidDynamic* ball = AddGroundAndBall(*physics, *scene, 0, 0);
        ball->setLinearVelocity(PxVec3(1.0f, 0.0f, 0.5f));
        // 40 steps are 0.8 s, past the landing at about 0.64 s, so the comparison covers solved
        // contacts as well as free fall.
        Step(*scene, 40);
        // Threads from the second run must end before the scene is released; in the first run
        // there are none and Join does nothing.
        threadDispatcher.Join();
        heights[run] = ball->getGlobalPose().p.y + ball->getGlobalPose().p.x;
        scene->release();
    }
    // Compared exactly, with no tolerance: the thread a step runs on must not change even the last
    // bit of the result.
    EXPECT_EQ(heights[0], heights[1]);
}
