// The physics module with the engine: start-up and shutdown, scenes and their handles, the pair
// filter, the kit adapters and a step on the engine's job system.
#include <cmath>
#include <string>
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/ErrorStream.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Modules/Physics/Tests/PhysicsTestFixture.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/JobTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

using namespace physx;

namespace
{
// Looks the scene up on each call instead of keeping the pointer, because a scene unload can
// replace the kit scene behind the same handle. Gives null when there is no default scene.
PxScene* DefaultKitScene()
{
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    return scene != nullptr ? scene->kitScene : nullptr;
}

// Asks for at most one material starting at index 0. The returned count is not needed: with no
// materials the pointer simply stays null.
PxMaterial* FirstKitMaterial()
{
    PxMaterial* first = nullptr;
    GetKitPhysics()->getMaterials(&first, 1, 0);
    return first;
}

// Plain pointers that release nothing; the caller has to release both actors when it is done with
// them.
struct Drop
{
    PxRigidStatic* ground;
    PxRigidDynamic* ball;
};

// A ground box (top at y = 0) and a unit ball dropped from y = 3 into the kit scene.
Drop DropBall(PxScene& scene)
{
    PxPhysics& physics = *GetKitPhysics();
    PxMaterial* material = FirstKitMaterial();
    // The box is centred at y = -1 with a half height of 1, which puts its top at 0. A ball of
    // radius 1 therefore comes to rest with its centre at y = 1, the height the step test checks.
    PxRigidStatic* ground = physics.createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
    ground->attachShape(*physics.createShape(PxBoxGeometry(PxVec3(10.0f, 1.0f, 10.0f)), material));
    scene.addActor(*ground);
    PxRigidDynamic* ball = physics.createRigidDynamic(PxTransform(PxVec3(0.3f, 3.0f, 0.0f)));
    ball->attachShape(*physics.createShape(PxSphereGeometry(1.0f), material));
    // The sideways velocity makes x and z change as well, so a comparison of final positions
    // covers more than the fall.
    ball->setLinearVelocity(PxVec3(0.5f, 0.0f, 0.25f));
    scene.addActor(*ball);
    return {ground, ball};
}

// The engine's step over the kit: simulate with the completion task, drop the engine's
// reference, wait (running jobs), fetch.
void EngineStep(PxScene& scene, float length)
{
    CompletionTask& completion = GetPhysicsCompletionTask();
    // Must come before simulate, which is handed this task and may finish its work on another
    // thread at any time after that.
    completion.Prepare(&scene);
    ASSERT_TRUE(scene.simulate(length, &completion));
    // The task cannot run while a reference is held. Simulation holds its own until the step is
    // over, so giving up this one leaves the end of the step to trigger completion; keeping it
    // would leave the wait below without an end.
    completion.removeReference();
    ASSERT_TRUE(completion.WaitUntilDone());
    // Results are fetched only after the wait, and the scene needs this call before it can be
    // stepped again.
    ASSERT_TRUE(scene.fetchResults(true));
}

// Packs the first word as the filter expects it: the layer in the low eight bits and the requested
// pair flags above them. Layer 5 with no request gives 5; layer 0 with request 0x200 gives
// 0x20000. The third word carries the actor and geometry bits.
PxFilterData Shape(uint32_t layer, uint32_t requested, uint32_t word2)
{
    return PxFilterData(layer | (requested << 8), 0, word2, 0); // no collider behind it
}
} // namespace

using PhysicsStartupTest = PhysicsModuleTest;

TEST_F(PhysicsStartupTest, StartsAndShutsDownWithTheEngineTwice)
{
    // The second round shows that shutdown leaves nothing behind that hinders a new start. Each
    // round ends by starting the module again, so it is also running when the test ends.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(IsPhysicsModuleReady());
        ASSERT_NE(nullptr, GetKitPhysics());
        ASSERT_NE(nullptr, GetKitCooking());
        EXPECT_TRUE(PxAreExtensionsInitialized());
        EXPECT_EQ(0, GetDefaultPhysicsSceneHandle());
        PhysicsScene* scene = GetPhysicsScene(0);
        ASSERT_NE(nullptr, scene);
        EXPECT_NE(nullptr, scene->controllerManager);
        EXPECT_NE(nullptr, scene->callbackReceiver);
        // The cast matters for the comparison: the kit stores a pointer to the callback base,
        // which need not have the same address as the receiver object itself.
        EXPECT_EQ(static_cast<PxSimulationEventCallback*>(scene->callbackReceiver),
                  scene->kitScene->getSimulationEventCallback());
        EXPECT_EQ(scene->sceneMaterial, FirstKitMaterial());
        EXPECT_EQ(PxSceneFlag::eEXCLUDE_KINEMATICS_FROM_ACTIVE_ACTORS | PxSceneFlag::eENABLE_CCD |
                      PxSceneFlag::eENABLE_PCM,
                  scene->kitScene->getFlags())
            << "no manager: contact generation 1, the rest off";
        const PhysicsTransformSystems& systems = GetPhysicsTransformSystems();
        EXPECT_NE(-1, systems.colliderScale);
        EXPECT_NE(-1, systems.bodyAnimation);
        EXPECT_NE(-1, systems.colliderHierarchy);
        EXPECT_NE(-1, systems.bodyHierarchy);
        EXPECT_EQ(nullptr, GetPhysicsSDKRecord().debuggerTransport) << "no debugger in a test run";

        CleanupPhysicsModule();
        // After shutdown the queries must still answer, with null or -1, rather than touch
        // released objects. Creating a scene is refused in the same way, with -1 as the handle.
        EXPECT_FALSE(IsPhysicsModuleReady());
        EXPECT_EQ(nullptr, GetKitPhysics());
        EXPECT_EQ(nullptr, PxGetFoundationPtr());
        EXPECT_EQ(-1, GetDefaultPhysicsSceneHandle());
        EXPECT_EQ(nullptr, GetPhysicsScene(0));
        EXPECT_EQ(-1, GetPhysicsTransformSystems().colliderScale);
        EXPECT_EQ(-1, CreatePhysicsSceneInRegistry());
        InitializePhysicsModule();
    }
}

TEST_F(PhysicsStartupTest, InterfaceForwardsToTheModule)
{
    IPhysics* physics = GetPhysicsInterface();
    ASSERT_NE(nullptr, physics);
    EXPECT_EQ(0, physics->GetDefaultPhysicsSceneHandle());
    EXPECT_TRUE(physics->IsDefaultPhysicsScene(0));
    // The default scene holds handle 0, so the first scene made through the interface gets 1.
    const int32_t handle = physics->CreatePhysicsScene();
    EXPECT_EQ(1, handle);
    EXPECT_FALSE(physics->IsDefaultPhysicsScene(handle));
    ASSERT_NE(nullptr, GetPhysicsScene(handle));
    physics->ReleasePhysicsScene(handle);
    EXPECT_EQ(nullptr, GetPhysicsScene(handle));
    physics->ReleasePhysicsScene(77); // unknown: nothing happens
    // Gravity and the auto-sync setting belong to the manager, so one has to be installed before
    // the interface is asked for them.
    PhysicsManager& manager = InstallManager();
    manager.m_Gravity = Vector3f(0.0f, -3.0f, 0.0f);
    EXPECT_EQ(Vector3f(0.0f, -3.0f, 0.0f), physics->GetGravity());
    physics->SetAutoSyncTransforms(true);
    EXPECT_TRUE(physics->GetAutoSyncTransforms());
    physics->DeleteBuffer(nullptr);
}

TEST_F(PhysicsStartupTest, SceneHandlesAreNeverReused)
{
    const int32_t first = CreatePhysicsSceneInRegistry();
    const int32_t second = CreatePhysicsSceneInRegistry();
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
    ReleasePhysicsSceneInRegistry(first);
    // Handle 1 is free again but the next scene still gets 3. A caller that kept the old handle
    // thus finds no scene, instead of one that belongs to somebody else.
    const int32_t third = CreatePhysicsSceneInRegistry();
    EXPECT_EQ(3, third);
    EXPECT_EQ(nullptr, GetPhysicsScene(first));
    EXPECT_NE(nullptr, GetPhysicsScene(second));
    // Shutdown releases scenes their owners forgot; a restart begins again at 0.
    CleanupPhysicsModule();
    InitializePhysicsModule();
    EXPECT_EQ(0, GetDefaultPhysicsSceneHandle());
    // The second scene was never released by the test. After the restart its handle finds nothing,
    // and the numbering starts over, with 1 for the next new scene.
    EXPECT_EQ(nullptr, GetPhysicsScene(second));
    EXPECT_EQ(1, CreatePhysicsSceneInRegistry());
}

TEST_F(PhysicsStartupTest, NewScenesTakeTheManagersSettings)
{
    PhysicsManager& manager = InstallManager();
    // All of these have to be set before the scene is created, because creation is when they are
    // read.
    manager.m_BroadphaseType = 1;
    manager.m_WorldSubdivisions = 8;
    manager.m_BounceThreshold = 5.0f;
    manager.m_EnableAdaptiveForce = true;
    manager.m_ContactPairsMode = 3;
    manager.m_ContactsGeneration = 0;
    manager.m_Gravity = Vector3f(0.0f, -1.0f, 0.0f);
    PhysicsScene* mbp = GetPhysicsScene(CreatePhysicsSceneInRegistry());
    ASSERT_NE(nullptr, mbp);
    // The world is split along two axes, so 8 subdivisions make 8 * 8 = 64 regions.
    EXPECT_EQ(64u, mbp->regionIDs.size());
    EXPECT_EQ(64u, mbp->kitScene->getNbBroadPhaseRegions());
    EXPECT_EQ(PxBroadPhaseType::eMBP, mbp->kitScene->getBroadPhaseType());
    // Compared with the flags of a scene made without a manager, PCM is gone because contact
    // generation is 0, adaptive force is added, and pair mode 3 brings in both kinematic pair
    // flags.
    EXPECT_EQ(PxSceneFlag::eEXCLUDE_KINEMATICS_FROM_ACTIVE_ACTORS | PxSceneFlag::eENABLE_CCD |
                  PxSceneFlag::eADAPTIVE_FORCE | PxSceneFlag::eENABLE_KINEMATIC_PAIRS |
                  PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS,
              mbp->kitScene->getFlags());
    EXPECT_EQ(-1.0f, mbp->kitScene->getGravity().y);
    // The manager already holds 5 here, but the new scene still has 2. AwakeFromLoad then passes
    // the threshold to the existing scenes, the default one included.
    EXPECT_EQ(2.0f, mbp->kitScene->getBounceThresholdVelocity()) << "only AwakeFromLoad pushes the threshold";
    manager.AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(5.0f, mbp->kitScene->getBounceThresholdVelocity());
    EXPECT_EQ(5.0f, DefaultKitScene()->getBounceThresholdVelocity());

    manager.m_BroadphaseType = 0;
    PhysicsScene* sap = GetPhysicsScene(CreatePhysicsSceneInRegistry());
    EXPECT_EQ(0u, sap->regionIDs.size());

    LogCapture capture;
    manager.m_BroadphaseType = 1;
    manager.m_WorldSubdivisions = 1000000;
    PhysicsScene* clamped = GetPhysicsScene(CreatePhysicsSceneInRegistry());
    // The count is limited to 16 per axis, giving 16 * 16 = 256 regions instead of a number that
    // grows with the square of the input. The scene is still created.
    EXPECT_EQ(256u, clamped->regionIDs.size());
    EXPECT_TRUE(capture.Contains("World subdivisions 1000000 are outside 1..16"));
}

TEST_F(PhysicsStartupTest, EmptyScenesAreRecreatedAfterASceneUnloadAndKeepTheDefaultMaterial)
{
    InstallManager();
    PxMaterial* first = FirstKitMaterial();
    EXPECT_EQ(0.6f, first->getDynamicFriction()) << "the manager applied the default material";
    const int32_t busyHandle = CreatePhysicsSceneInRegistry();
    PhysicsScene* busy = GetPhysicsScene(busyHandle);
    PxScene* busyKitScene = busy->kitScene;
    // A single static actor is enough to make the scene count as in use, which protects it from
    // being made again on unload.
    PxRigidStatic* wall = GetKitPhysics()->createRigidStatic(PxTransform());
    busyKitScene->addActor(*wall);
    // Its address serves as a tag in userData. A recreated kit scene starts with null there, while
    // comparing scene pointers would prove little, since a new scene may be given the address of
    // the old one.
    int marker = 0;
    DefaultKitScene()->userData = &marker;
    busyKitScene->userData = &marker;

    GlobalCallbacks::Get().sceneUnloaded.Invoke(5);

    // The handle stays 0 although the kit scene behind it is new, so holders of the handle are not
    // affected; holders of the kit pointer are.
    EXPECT_EQ(0, GetDefaultPhysicsSceneHandle());
    ASSERT_NE(nullptr, DefaultKitScene());
    EXPECT_EQ(nullptr, DefaultKitScene()->userData) << "the empty default scene was made again";
    EXPECT_EQ(&marker, GetPhysicsScene(busyHandle)->kitScene->userData) << "a scene with an actor is left alone";
    // Recreating the default scene must leave a material with the default values in first place,
    // since that is where code such as DropBall picks it up.
    PxMaterial* firstAfter = FirstKitMaterial();
    ASSERT_NE(nullptr, firstAfter);
    EXPECT_EQ(0.6f, firstAfter->getDynamicFriction());
    EXPECT_EQ(0.6f, firstAfter->getStaticFriction());
    EXPECT_EQ(0.0f, firstAfter->getRestitution());
}

TEST_F(PhysicsStartupTest, PairFilterTable)
{
    PhysicsManager& manager = InstallManager();
    // The filter is called below with a null constant block of size 0, so the layer rule can reach
    // it only through the installed manager.
    manager.IgnoreLayerCollision(3, 5, true);
    constexpr uint32_t kStatic = physicsfilter::kStaticActor;
    constexpr uint32_t kDynamic = physicsfilter::kDynamicActor;
    constexpr uint32_t kTrigger = PxFilterObjectFlag::eTRIGGER;
    struct Case
    {
        const char* what;
        PxFilterObjectAttributes attributes0;
        PxFilterData data0;
        PxFilterObjectAttributes attributes1;
        PxFilterData data1;
        // Zero lets the pair through; eSUPPRESS drops it, and the flags column is then not
        // compared.
        PxFilterFlags result;
        PxPairFlags flags;
    };
    // 0x401 is what a plain pair gets, and the other rows vary from it. Requests from both shapes
    // are merged: for the trigger, 0x414 | 0x8 | 0x200 is 0x61C. Continuous detection adds 0x801,
    // making 0xC01, and mode 1 does so only against a static shape. The swapped layer row shows
    // that argument order does not matter.
    const Case cases[] = {
        {"plain pair", 0, Shape(0, 0, kStatic), 1, Shape(0, 0, kDynamic), 0, 0x401},
        {"ignored layers", 0, Shape(3, 0, kStatic), 1, Shape(5, 0, kDynamic), PxFilterFlag::eSUPPRESS, 0},
        {"ignored layers, other order", 1, Shape(5, 0, kDynamic), 0, Shape(3, 0, kStatic), PxFilterFlag::eSUPPRESS, 0},
        {"other layers", 0, Shape(3, 0, kStatic), 1, Shape(4, 0, kDynamic), 0, 0x401},
        {"trigger with requested flags", kTrigger, Shape(0, 0x8, kStatic), 1, Shape(0, 0x200, kDynamic), 0,
         0x414 | 0x8 | 0x200},
        {"detect collisions off", 0, Shape(0, 0, kStatic), 1,
         Shape(0, 0, kDynamic | physicsfilter::kDetectCollisionsOff), PxFilterFlag::eSUPPRESS, 0},
        {"two meshes", 0, Shape(0, 0, kStatic | physicsfilter::kMeshGeometry), 0,
         Shape(0, 0, kStatic | physicsfilter::kMeshGeometry), PxFilterFlag::eSUPPRESS, 0},
        {"mesh and box", 0, Shape(0, 0, kStatic | physicsfilter::kMeshGeometry), 1, Shape(0, 0, kDynamic), 0, 0x401},
        {"continuous mode 1 against static", 1, Shape(0, 0, kDynamic | physicsfilter::kContinuousAgainstStatic), 0,
         Shape(0, 0, kStatic), 0, 0x401 | 0x801},
        {"continuous mode 1 against dynamic", 1, Shape(0, 0, kDynamic | physicsfilter::kContinuousAgainstStatic), 1,
         Shape(0, 0, kDynamic), 0, 0x401},
        {"continuous mode 2 against dynamic", 1, Shape(0, 0, kDynamic), 1,
         Shape(0, 0, kDynamic | physicsfilter::kContinuousAgainstAll), 0, 0x401 | 0x801},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts empty, so the bits compared afterwards were all set by the filter.
        PxPairFlags flags = 0;
        EXPECT_EQ(c.result, PhysicsPairFilter(c.attributes0, c.data0, c.attributes1, c.data1, flags, nullptr, 0));
        if (c.result == 0)
        {
            EXPECT_EQ(c.flags, flags);
        }
    }
}

TEST_F(PhysicsStartupTest, KitErrorsReachTheLogWithThePrefix)
{
    LogEntryRecorder recorder;
    // The null material is the shortest way to make the kit itself report an error, which takes
    // the whole path from kit to log.
    EXPECT_EQ(nullptr, GetKitPhysics()->createShape(PxSphereGeometry(1.0f), nullptr));
    ASSERT_EQ(1u, recorder.entries.size());
    EXPECT_EQ("[Physics.PhysX] PxPhysics::createShape: the material is null", recorder.entries[0].message);
    EXPECT_EQ(kLogModeError, recorder.entries[0].mode);
    // Only the file name is looked for, as the path before it depends on where the sources were
    // built.
    EXPECT_NE(std::string::npos, recorder.entries[0].file.find("PxPhysics.cpp"));
}

TEST(PhysicsErrorStream, ReportsBecomeLogEntries)
{
    ErrorStream errors;
    {
        LogEntryRecorder recorder;
        // An info report makes two entries: first a plain log entry that names a fixed engine
        // location, then an error entry with the file and line the kit passed in.
        errors.reportError(PxErrorCode::eDEBUG_INFO, "x", "kit.cpp", 12);
        ASSERT_EQ(2u, recorder.entries.size());
        EXPECT_EQ("[Physics.PhysX] x", recorder.entries[0].message);
        EXPECT_EQ(kLogModeLog, recorder.entries[0].mode);
        EXPECT_EQ("./Modules/Physics/PhysicsManager", recorder.entries[0].file);
        EXPECT_EQ(192, recorder.entries[0].line);
        EXPECT_EQ("[Physics.PhysX] x", recorder.entries[1].message);
        EXPECT_EQ(kLogModeError, recorder.entries[1].mode);
        EXPECT_EQ("kit.cpp", recorder.entries[1].file);
        EXPECT_EQ(12, recorder.entries[1].line);
    }
    {
        LogEntryRecorder recorder;
        // Neither kind of warning is logged at all, not even at a lower level.
        errors.reportError(PxErrorCode::ePERF_WARNING, "slow", "kit.cpp", 1);
        errors.reportError(PxErrorCode::eDEBUG_WARNING, "hm", "kit.cpp", 1);
        EXPECT_TRUE(recorder.entries.empty());
    }
    {
        LogCapture quiet;
        LogEntryRecorder recorder;
        const std::string longText(20000, 'y');
        errors.reportError(PxErrorCode::eINVALID_OPERATION, longText.c_str(), "kit.cpp", 1);
        ASSERT_EQ(1u, recorder.entries.size());
        // The whole message is cut at 10239 characters, prefix included. The prefix with its space
        // takes 16, so 10223 of the 20000 letters remain. The prefix comes first and is not lost
        // to the cut.
        EXPECT_EQ(10239u, recorder.entries[0].message.size());
        EXPECT_EQ(0u, recorder.entries[0].message.find("[Physics.PhysX] yyy"));
    }
}

TEST(PhysicsVisualDebugger, FileHostIsRecognisedInAnyCase)
{
    // Only the start of the text decides, in upper or lower case; a null host counts as not being
    // a file.
    EXPECT_TRUE(IsVisualDebuggerFileHost("file:capture.pvd"));
    EXPECT_TRUE(IsVisualDebuggerFileHost("FILE:capture.pvd"));
    EXPECT_FALSE(IsVisualDebuggerFileHost("127.0.0.1"));
    EXPECT_FALSE(IsVisualDebuggerFileHost(nullptr));
    EXPECT_STREQ("127.0.0.1", GetVisualDebuggerHost());
}

// A step runs as engine jobs: with no job system (the waiting thread runs it), with four
// workers, and with four workers all busy; the result is the same every time.
TEST_F(PhysicsStartupTest, StepCompletesWithAnyWorkerCountAndTheSameResult)
{
    // Remembered so that the job system can be put back at the end for the tests that follow. It
    // is destroyed first because the first run needs to have none.
    const bool hadJobSystem = IsJobSystemCreated();
    if (hadJobSystem)
        DestroyJobSystem();
    struct Run
    {
        const char* what;
        int workers;
        bool blockWorkers;
    };
    float results[3] = {};
    const Run runs[] = {{"no workers", 0, false}, {"four workers", 4, false}, {"four busy workers", 4, true}};
    for (int r = 0; r < 3; ++r)
    {
        SCOPED_TRACE(runs[r].what);
        if (runs[r].workers > 0)
            CreateJobSystem(runs[r].workers);
        // The waiting thread counts as a worker because it runs jobs too: 1 with no workers, 5
        // with four.
        EXPECT_EQ(static_cast<uint32_t>(runs[r].workers + 1), GetPhysicsSDKRecord().dispatcher.getWorkerCount());
        {
            WorkerBlocker blocker(runs[r].blockWorkers ? runs[r].workers : 0);
            if (runs[r].blockWorkers)
            {
                // Stepping may begin only once all four workers are held. Otherwise a free one
                // could take some of the jobs, and the run would not show that the waiting thread
                // can finish the step alone.
                ASSERT_TRUE(blocker.AllBlocked());
            }
            PxScene& scene = *DefaultKitScene();
            const Drop drop = DropBall(scene);
            PxRigidDynamic* ball = drop.ball;
            // Sixty steps of 0.02 are 1.2 seconds, in which the ball falls two units and settles
            // on the box.
            for (int i = 0; i < 60; ++i)
                EngineStep(scene, 0.02f);
            EXPECT_TRUE(GetPhysicsCompletionTask().IsDone());
            EXPECT_NEAR(1.0f, ball->getGlobalPose().p.y, 0.05f);
            results[r] = ball->getGlobalPose().p.x + ball->getGlobalPose().p.y + ball->getGlobalPose().p.z;
            // The default scene lives on through all three runs. With old actors left in it, the
            // next ball would meet a second ground and another ball, and the results could no
            // longer be compared.
            drop.ball->release();
            drop.ground->release();
            // The workers have to be let go before DestroyJobSystem below, which needs them to
            // finish.
            blocker.Release();
        }
        if (runs[r].workers > 0)
            DestroyJobSystem();
    }
    // Exact equality is intended, not a tolerance: the order in which threads pick up jobs must
    // not influence even the last bit.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    if (hadJobSystem)
        CreateJobSystem();
}
