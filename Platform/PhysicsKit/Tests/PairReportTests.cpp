// Touch reports of the kit: each pair a filter asks about is found once, persists while it
// touches and is lost once; trigger pairs are reported but never solved; a pair whose shape goes
// is reported lost with the shape named as removed.
#include <vector>
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

using namespace physx;

namespace
{
// Leaves out eSOLVE_CONTACT, which the filter sets by itself, so that asking for reports and
// solving the pair stay separate choices.
constexpr PxPairFlags kAllTouches = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS |
                                    PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eNOTIFY_CONTACT_POINTS;

// Word 0 of both shapes 1: solve and report every touch; a trigger pair reports found and lost.
PxFilterFlags ReportTouches(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                            PxPairFlags& flags, const void*, uint32_t)
{
    // The trigger test comes first and ignores word 0, so a trigger pair gets neither
    // eSOLVE_CONTACT nor the persist and contact point flags. The attributes are ORed because the
    // trigger may be on either side.
    if (((a0 | a1) & PxFilterObjectFlag::eTRIGGER) != 0)
    {
        flags = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
        return PxFilterFlag::eDEFAULT;
    }
    flags = PxPairFlag::eSOLVE_CONTACT;
    // AddBall uses word 1, so the word given to AddGround decides: 1 adds kAllTouches, while 0
    // leaves the pair solved but silent.
    if (d0.word0 == 1 && d1.word0 == 1)
        flags |= kAllTouches;
    return PxFilterFlag::eDEFAULT;
}

// One contact or trigger event, copied out of the callback so that a test can look at it after
// stepping. The shapes are kept as bare addresses for comparison. For trigger events points stays
// empty and flags holds the trigger pair's flags instead of the contact pair's.
struct Report
{
    bool trigger;
    PxPairFlags events;
    uint16_t flags;
    const void* shapes[2];
    std::vector<PxContactPairPoint> points;
};

class RecordingCallback : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxRigidActor**, uint32_t) override {}
    void onSleep(PxRigidActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            Report report{false, pairs[i].events, pairs[i].flags, {pairs[i].shapes[0], pairs[i].shapes[1]}, {}};
            // Makes room for contactCount points, then cuts the list to the number extractContacts
            // returns, so that no blank entries stay at the end.
            report.points.resize(pairs[i].contactCount);
            report.points.resize(pairs[i].extractContacts(report.points.data(), pairs[i].contactCount));
            reports.push_back(report);
        }
    }
    void onTrigger(PxTriggerPair* pairs, uint32_t count) override
    {
        // The status is cast so that trigger and contact events share one type and Sequence can
        // compare them alike.
        for (uint32_t i = 0; i < count; ++i)
            reports.push_back({true, static_cast<PxPairFlags>(pairs[i].status), pairs[i].flags,
                               {pairs[i].triggerShape, pairs[i].otherShape}, {}});
    }
    void onAdvance(const PxRigidActor* const*, const PxTransform*, uint32_t) override {}

    // The events in order, runs of persisting touches counted once.
    std::vector<PxPairFlags> Sequence() const
    {
        std::vector<PxPairFlags> sequence;
        // Drops an entry only when it is a persist right after another persist. Found, persist,
        // persist, lost becomes found, persist, lost, but two founds in a row both stay, so a
        // touch found twice fails the comparison.
        for (const Report& report : reports)
            if (sequence.empty() || sequence.back() != report.events ||
                report.events != PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
                sequence.push_back(report.events);
        return sequence;
    }
    std::vector<Report> reports;
};

// Adds a scene whose pairs go through ReportTouches and whose events land in callback. The scene
// is given the addresses of dispatcher and callback, so both are members and outlast its release
// in TearDown. groundShape and ballShape hold the latest shapes added; another AddGround or
// AddBall overwrites them.
class PairReportTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        scene = MakeScene(dispatcher, &ReportTouches);
        ASSERT_NE(nullptr, scene);
        scene->setSimulationEventCallback(&callback);
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        // The scene goes first, because the base TearDown releases physics and then expects no
        // allocator block to remain.
        scene->release();
        KitTest::TearDown();
    }
    // A static box with its top face at y = 0.
    PxRigidStatic* AddGround(uint32_t word0, PxShapeFlags flags = PxShapeFlag::eSIMULATION_SHAPE)
    {
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
        groundShape = physics->createShape(PxBoxGeometry(PxVec3(10.0f, 1.0f, 10.0f)), material, false, flags);
        groundShape->setSimulationFilterData(PxFilterData(word0, 0, 1, 0));
        ground->attachShape(*groundShape);
        scene->addActor(*ground);
        return ground;
    }
    PxRigidDynamic* AddBall(float height)
    {
        PxRigidDynamic* ball = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, height, 0.0f)));
        ballShape = physics->createShape(PxSphereGeometry(0.5f), material);
        ballShape->setSimulationFilterData(PxFilterData(1, 0, 2, 0));
        ball->attachShape(*ballShape);
        scene->addActor(*ball);
        return ball;
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            ASSERT_TRUE(scene->simulate(0.02f));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    InlineDispatcher dispatcher;
    RecordingCallback callback;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    PxShape* groundShape = nullptr;
    PxShape* ballShape = nullptr;
};
} // namespace

TEST_F(PairReportTest, TouchIsFoundOncePersistsAndIsLostOnce)
{
    AddGround(1);
    PxRigidDynamic* ball = AddBall(1.0f);
    ball->setSleepThreshold(0.0f); // keeps reporting while it rests
    // The ball starts with a gap of 0.5 below it, which free fall closes in about 0.32 s, or 16
    // steps of 0.02 s. The remaining steps are there to produce persists.
    Step(60);
    // Lifted clear and moving up at 20, the ball cannot fall back within 3 steps and start a
    // second touch.
    ball->setGlobalPose(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    ball->setLinearVelocity(PxVec3(0.0f, 20.0f, 0.0f));
    Step(3);
    const std::vector<PxPairFlags> expected = {PxPairFlag::eNOTIFY_TOUCH_FOUND, PxPairFlag::eNOTIFY_TOUCH_PERSISTS,
                                               PxPairFlag::eNOTIFY_TOUCH_LOST};
    EXPECT_EQ(expected, callback.Sequence());

    // While touching, the points lie at the ground's top face, with the normal pointing from the
    // second shape towards the first.
    const Report& found = callback.reports.front();
    ASSERT_FALSE(found.points.empty());
    // With the ball in slot 0 the normal runs from ground to ball, so its y is 1; with the slots
    // swapped it is -1.
    const float up = found.shapes[0] == ballShape ? 1.0f : -1.0f;
    for (const PxContactPairPoint& point : found.points)
    {
        EXPECT_NEAR(up, point.normal.y, 1e-3f);
        EXPECT_LT(point.separation, 0.03f);
        EXPECT_NEAR(0.0f, point.position.y, 0.05f);
    }
    EXPECT_TRUE(callback.reports.back().points.empty()) << "a lost touch has no points";
}

TEST_F(PairReportTest, PairsNobodyAsksAboutAreSolvedButNotReported)
{
    AddGround(0);
    PxRigidDynamic* ball = AddBall(1.0f);
    Step(60);
    EXPECT_TRUE(callback.reports.empty());
    EXPECT_NEAR(0.5f, ball->getGlobalPose().p.y, 0.05f) << "the ball rests on the ground";
}

TEST_F(PairReportTest, TriggerOverlapIsReportedButNeverSolved)
{
    AddGround(1, PxShapeFlag::eTRIGGER_SHAPE);
    PxRigidDynamic* ball = AddBall(1.0f);
    Step(60);
    // The box spans y = -2 to 0, so a ball of radius 0.5 has left it once its centre is below
    // -2.5, and a lost event is due. Free fall over 1.2 s ends near 1 - 7.1 = -6.1.
    EXPECT_LT(ball->getGlobalPose().p.y, -2.5f) << "the ball fell through the trigger";
    const std::vector<PxPairFlags> expected = {PxPairFlag::eNOTIFY_TOUCH_FOUND, PxPairFlag::eNOTIFY_TOUCH_LOST};
    EXPECT_EQ(expected, callback.Sequence());
    for (const Report& report : callback.reports)
    {
        EXPECT_TRUE(report.trigger);
        EXPECT_EQ(groundShape, report.shapes[0]) << "the trigger comes first";
        EXPECT_EQ(ballShape, report.shapes[1]);
    }
}

TEST_F(PairReportTest, RemovedShapeEndsItsPairsAsLostAndRemoved)
{
    struct Case
    {
        const char* name;
        bool removeGround; // else the ball's shape is detached from its body
    };
    for (const Case& c : {Case{"actor released", true}, Case{"shape detached", false}})
    {
        SCOPED_TRACE(c.name);
        callback.reports.clear();
        PxRigidStatic* ground = AddGround(1);
        // A centre at 0.5 puts the ball right on the surface, so two steps are enough for a first
        // report.
        PxRigidDynamic* ball = AddBall(0.5f);
        Step(2);
        ASSERT_FALSE(callback.reports.empty());
        callback.reports.clear();
        // Taken before the removal and afterwards only compared as an address.
        const void* removed = c.removeGround ? static_cast<const void*>(groundShape) : ballShape;
        if (c.removeGround)
            ground->release();
        else
            ball->detachShape(*ballShape);
        Step(3);
        ASSERT_EQ(1u, callback.reports.size()) << "one lost report, then nothing";
        const Report& lost = callback.reports[0];
        EXPECT_EQ(PxPairFlags(PxPairFlag::eNOTIFY_TOUCH_LOST), lost.events);
        // The slot order is not assumed. The exact comparison below also fails if both removed
        // flags are set.
        const uint16_t side = lost.shapes[0] == removed ? PxContactPairFlag::eREMOVED_SHAPE_0
                                                         : PxContactPairFlag::eREMOVED_SHAPE_1;
        EXPECT_EQ(side, lost.flags);
        // The other case has already released the ground. Both actors must be gone before the next
        // case adds its own pair to the same scene.
        if (!c.removeGround)
            ground->release();
        ball->release();
    }
}
