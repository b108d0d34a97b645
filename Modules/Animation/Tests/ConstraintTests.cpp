// Constraints registered with the constraint manager through its own interface (no constraint
// component class exists): the evaluation results of the position, scale, rotation and aim kinds,
// the rest path, axis masks, the record builders' weight and source rules, and the ordering of
// constraints that depend on each other. The job runs on real workers.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/ConstraintJob.h"
#include "Modules/Animation/ConstraintJobRecord.h"
#include "Modules/Animation/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace constrainttests
{
// A constraint whose answers are plain public fields. Tests set them before calling Update or
// BuildConstraintJobRecord, which read them back through the ConstraintBase interface.
class TestConstraint : public ConstraintBase
{
public:
    TestConstraint(ConstraintKind kind, GameObject& owner) : m_Kind(kind), m_Owner(&owner) {}

    ConstraintKind GetConstraintKind() const override { return m_Kind; }
    GameObject* GetConstraintGameObject() const override { return m_Owner; }
    float GetWeight() const override { return weight; }
    bool IsConstraintActive() const override { return active; }
    bool UsesOffsetsAndAxes() const override { return usesOffsetsAndAxes; }
    const dynamic_array<ConstraintSource>& GetSources() const override { return sources; }
    int32_t GetEvaluationMode() const override { return mode; }
    void GetSettings(ConstraintSettings& out) const override
    {
        // Copied member by member, so a setting that is not listed here does not reach the code
        // under test.
        out.restTranslation = settings.restTranslation;
        out.restRotation = settings.restRotation;
        out.restScale = settings.restScale;
        out.offsetTranslation = settings.offsetTranslation;
        out.offsetRotation = settings.offsetRotation;
        out.offsetScale = settings.offsetScale;
        out.axes = settings.axes;
        out.sourceTranslationOffsets = settings.sourceTranslationOffsets;
        out.sourceRotationOffsets = settings.sourceRotationOffsets;
        out.aimVector = settings.aimVector;
        out.upVector = settings.upVector;
        out.worldUpVector = settings.worldUpVector;
        out.worldUpObject = settings.worldUpObject;
        out.worldUpType = settings.worldUpType;
        out.useUpObject = settings.useUpObject;
    }

    // The position in this list is also the index into the per-source offset arrays of the
    // settings, which this does not fill. The transform may be null, which stands for a missing
    // source.
    void AddSource(Transform* transform, float sourceWeight)
    {
        ConstraintSource source;
        source.sourceTransform = transform;
        source.weight = sourceWeight;
        sources.push_back(source);
    }

    float weight = 1.0f;
    bool active = true;
    bool usesOffsetsAndAxes = true;
    int32_t mode = 0;
    dynamic_array<ConstraintSource> sources;
    ConstraintSettings settings;

private:
    ConstraintKind m_Kind;
    // Not owned. The fixture's objects have to outlive the calls that use the constraint.
    GameObject* m_Owner;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    // Three separate non-fatal checks, so one failure still reports the other axes.
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Sets up the object model, the animation module and a job system, and tracks what a test creates
// so that TearDown can undo it in a fixed order.
class ConstraintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeAnimationModule();
        // A job system left by earlier code is replaced for the length of the test, and the flag
        // tells TearDown to put one back.
        m_HadJobSystem = IsJobSystemCreated();
        if (m_HadJobSystem)
            DestroyJobSystem();
        CreateJobSystem(7);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // manager without checking it again.
        ASSERT_NE(GetConstraintManager(), nullptr);
    }
    void TearDown() override
    {
        // Constraints leave the manager before they are freed and before the objects they point to
        // are destroyed, so the manager is not left with dangling pointers. A test may have
        // removed its constraint already, in which case this is a second removal.
        for (std::unique_ptr<TestConstraint>& constraint : m_Constraints)
            ConstraintManager::RemoveConstraint(*constraint);
        m_Constraints.clear();
        // Holds root objects only. Children are destroyed together with their parent.
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        // Comes last, once no constraint or object of the test is left that a job could touch.
        DestroyJobSystem();
        if (m_HadJobSystem)
            CreateJobSystem();
    }

    // Creates an object with just a Transform. The position is local, so with a parent it is
    // relative to that parent.
    Transform& MakeObject(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        GameObject* object = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *object->QueryComponent<Transform>();
        // A child is left out of m_Objects, since destroying its root destroys it too and a second
        // entry would destroy it twice.
        if (parent != nullptr)
            transform.SetParent(parent, false);
        else
            m_Objects.push_back(object);
        // Set after parenting, so the given position is the final local one whatever SetParent did
        // to it.
        transform.SetLocalPosition(position);
        return transform;
    }

    // Creates a constraint on the owner's object and registers it. The fixture keeps ownership.
    // The returned reference stays valid while more are added, because the vector moves the
    // unique_ptrs and not the constraints.
    TestConstraint& Constrain(ConstraintKind kind, Transform& owner)
    {
        m_Constraints.push_back(std::make_unique<TestConstraint>(kind, owner.GetGameObject()));
        GetConstraintManager()->AddConstraint(*m_Constraints.back());
        return *m_Constraints.back();
    }

    std::vector<GameObject*> m_Objects;
    std::vector<std::unique_ptr<TestConstraint>> m_Constraints;
    bool m_HadJobSystem = false;
};

TEST_F(ConstraintTest, TheModuleInstallsTheManagerInItsPlayerLoopSystem)
{
    // The slot is looked up once, while the module is installed. Cleanup empties the slot's
    // function but the slot number stays usable, so the same number serves for the check after the
    // module is installed again.
    const int slot = FindPlayerLoopSystemSlot("PreLateUpdate/ConstraintManagerUpdate");
    ASSERT_GE(slot, 0);
    CleanupAnimationModule();
    EXPECT_EQ(GetConstraintManager(), nullptr);
    EXPECT_EQ(GetPlayerLoopSystemFunction(static_cast<size_t>(slot)), nullptr);
    ConstraintManager::UpdateSystem(); // nothing to update, nothing done
    // Installing again also leaves the module in place for the tests that follow.
    InitializeAnimationModule();
    ASSERT_NE(GetConstraintManager(), nullptr);
    EXPECT_EQ(GetPlayerLoopSystemFunction(static_cast<size_t>(slot)), &ConstraintManager::UpdateSystem);
}

// One row of the table below. The objects have no parent, so start, rest and expected are world
// and local positions alike.
struct PositionCase
{
    const char* name;
    std::vector<std::pair<Vector3f, float>> sources; // position, weight
    int32_t axes;
    Vector3f start;
    Vector3f rest;
    Vector3f expected;
};

TEST_F(ConstraintTest, PositionConstraintsBlendTheirSources)
{
    // One source: 2 * 0.5 = 1, not scaled back up to 2. Two sources: (0 * 1 + 4 * 3) / 4 = 3.
    // Weights 1 and -1 sum to 0, which cannot be divided by, so the rest is written even though
    // axes is 0. Axes 5 is 0b101: x and z come from the source and y keeps its starting 9.
    const PositionCase cases[] = {
        {"one source keeps its weight", {{Vector3f(2, 0, 0), 0.5f}}, 7, Vector3f(9, 9, 9), Vector3f(0, 0, 0),
         Vector3f(1, 0, 0)},
        {"two sources normalised", {{Vector3f(0, 0, 0), 1.0f}, {Vector3f(4, 0, 0), 3.0f}}, 7, Vector3f(9, 9, 9),
         Vector3f(0, 0, 0), Vector3f(3, 0, 0)},
        {"weights summing to zero write the rest", {{Vector3f(4, 0, 0), 1.0f}, {Vector3f(8, 0, 0), -1.0f}}, 0,
         Vector3f(9, 9, 9), Vector3f(5, 6, 7), Vector3f(5, 6, 7)},
        {"axes 0b101 keep local y", {{Vector3f(2, 3, 4), 1.0f}}, 5, Vector3f(9, 9, 9), Vector3f(0, 0, 0),
         Vector3f(2, 9, 4)},
    };
    for (const PositionCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Transform& target = MakeObject("Target", test.start);
        TestConstraint& constraint = Constrain(kConstraintPosition, target);
        constraint.settings.axes = test.axes;
        constraint.settings.restTranslation = test.rest;
        for (const auto& [position, weight] : test.sources)
            constraint.AddSource(&MakeObject("Source", position), weight);
        GetConstraintManager()->Update();
        ExpectNear(target.GetLocalPosition(), test.expected);
        // Takes this case's constraint out before the next pass, so each Update runs one
        // constraint. The objects stay until TearDown.
        ConstraintManager::RemoveConstraint(constraint);
    }
}

// An empty source list and an inactive constraint both mean that nothing is written, not even the
// rest.
TEST_F(ConstraintTest, AConstraintWithoutSourcesOrSwitchedOffIsLeftAlone)
{
    Transform& target = MakeObject("Target", Vector3f(1, 2, 3));
    TestConstraint& empty = Constrain(kConstraintPosition, target);
    Transform& other = MakeObject("Other", Vector3f(4, 5, 6));
    TestConstraint& off = Constrain(kConstraintPosition, other);
    // With full weight and a source at the origin, Other would move to (0, 0, 0) if the active
    // flag were ignored.
    off.AddSource(&MakeObject("Source", Vector3f(0, 0, 0)), 1.0f);
    off.active = false;
    (void)empty;
    GetConstraintManager()->Update();
    ExpectNear(target.GetLocalPosition(), Vector3f(1, 2, 3));
    ExpectNear(other.GetLocalPosition(), Vector3f(4, 5, 6));
    // Being skipped does not unregister a constraint: both are still counted.
    EXPECT_EQ(GetConstraintManager()->CountConstraints(), 2u);
}

TEST_F(ConstraintTest, AMissingSourceIsDroppedAndOnlyMissingSourcesGiveTheRest)
{
    Transform& target = MakeObject("Target", Vector3f(1, 1, 1));
    TestConstraint& constraint = Constrain(kConstraintPosition, target);
    constraint.settings.restTranslation = Vector3f(7, 8, 9);
    Transform& gone = MakeObject("Gone", Vector3f(0, 0, 0));
    // The source is added while it exists and destroyed before the update, so the constraint's
    // list still has one entry, but that entry no longer leads to a transform.
    constraint.AddSource(&gone, 1.0f);
    DestroyObjectHighLevel(gone.GetGameObjectPtr());
    // Gone was the last root made, so it is the last entry. Without this TearDown would destroy it
    // a second time. An object made in between would make this drop the wrong one.
    m_Objects.pop_back();
    GetConstraintManager()->Update();
    // Differs from an empty list, which leaves the target where it is: here a source was given,
    // none is left, and the rest is written.
    ExpectNear(target.GetLocalPosition(), Vector3f(7, 8, 9));
}

TEST_F(ConstraintTest, ParentSpaceAndWeightBlendTowardsTheRest)
{
    Transform& parent = MakeObject("Parent", Vector3f(10, 0, 0));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    // The scaled parent makes local and world positions differ in both origin and size, so leaving
    // out either conversion changes the result.
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0), &parent);
    TestConstraint& constraint = Constrain(kConstraintPosition, target);
    constraint.AddSource(&MakeObject("Source", Vector3f(14, 0, 0)), 1.0f);
    // The constraint's own weight, which blends from the rest to the result. The source's weight
    // of 1 is a separate factor.
    constraint.weight = 0.5f;
    constraint.settings.restTranslation = Vector3f(0, 0, 0);
    GetConstraintManager()->Update();
    // (14 - 10) / 2 = 2 in the parent's space, halfway from the rest.
    ExpectNear(target.GetLocalPosition(), Vector3f(1, 0, 0));
}

TEST_F(ConstraintTest, RotationConstraintsIgnoreTinyWeightsAndWriteRotationOnly)
{
    Transform& target = MakeObject("Target", Vector3f(3, 4, 5));
    // Position and scale start away from their defaults, so that a write to either would show in
    // the last two checks.
    target.SetLocalScale(Vector3f(2, 2, 2));
    TestConstraint& constraint = Constrain(kConstraintRotation, target);
    Transform& a = MakeObject("A", Vector3f(0, 0, 0));
    Transform& b = MakeObject("B", Vector3f(0, 0, 0));
    Transform& c = MakeObject("C", Vector3f(0, 0, 0));
    // Angles are in radians. With equal weights for no turn and 1.2 about y, the blend is 0.6
    // about y.
    b.SetLocalRotation(EulerToQuaternion(Vector3f(0, 1.2f, 0)));
    c.SetLocalRotation(EulerToQuaternion(Vector3f(2.0f, 0, 0)));
    constraint.AddSource(&a, 0.5f);
    constraint.AddSource(&b, 0.5f);
    // A large turn about another axis with a weight of 1e-7. If it took a real part in the blend,
    // the result would leave the y axis.
    constraint.AddSource(&c, 1e-7f);
    GetConstraintManager()->Update();
    const Quaternionf q = target.GetLocalRotation();
    const Quaternionf expected = EulerToQuaternion(Vector3f(0, 0.6f, 0));
    // q and -q are the same rotation, so the sign of the dot product is dropped. A magnitude of 1
    // means equal rotations.
    EXPECT_NEAR(std::fabs(Dot(q, expected)), 1.0f, 1e-4f);
    ExpectNear(target.GetLocalPosition(), Vector3f(3, 4, 5));
    ExpectNear(target.GetLocalScale(), Vector3f(2, 2, 2));
}

TEST_F(ConstraintTest, ScaleConstraintsNormaliseWeightsAndDivideByParents)
{
    Transform& parent = MakeObject("Parent", Vector3f(0, 0, 0));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0), &parent);
    TestConstraint& constraint = Constrain(kConstraintScale, target);
    Transform& source = MakeObject("Source", Vector3f(0, 0, 0));
    // A negative, a positive and a zero component: the sign and the zero have to survive both the
    // blend and the division by the parent's scale.
    source.SetLocalScale(Vector3f(-2, 4, 0));
    constraint.AddSource(&source, 0.5f);
    GetConstraintManager()->Update();
    // The lone weight of 0.5 is normalised to 1, so the source counts in full, and dividing by the
    // parent's 2 gives (-1, 2, 0). A position constraint would have kept the 0.5.
    ExpectNear(target.GetLocalScale(), Vector3f(-1, 2, 0), 1e-3f);
}

TEST_F(ConstraintTest, AimTurnsTheAimAxisTowardsTheTarget)
{
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0));
    TestConstraint& constraint = Constrain(kConstraintAim, target);
    constraint.AddSource(&MakeObject("Source", Vector3f(5, 0, 0)), 1.0f);
    GetConstraintManager()->Update();
    // Forward alone would leave the roll about it free, so up is checked as well. Together they
    // fix the whole rotation.
    const Vector3f forward = RotateVectorByQuaternion(target.GetLocalRotation(), Vector3f(0, 0, 1));
    ExpectNear(forward, Vector3f(1, 0, 0));
    const Vector3f up = RotateVectorByQuaternion(target.GetLocalRotation(), Vector3f(0, 1, 0));
    ExpectNear(up, Vector3f(0, 1, 0));
}

TEST_F(ConstraintTest, RecordsClampAimWeightsButNotLookAtWeights)
{
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0));
    Transform& source = MakeObject("Source", Vector3f(1, 0, 0));
    // These two are not registered. The record builder takes a constraint directly, so neither the
    // manager nor a job is involved.
    TestConstraint aim(kConstraintAim, target.GetGameObject());
    TestConstraint lookAt(kConstraintLookAt, target.GetGameObject());
    for (TestConstraint* constraint : {&aim, &lookAt})
    {
        constraint->weight = 1.7f;
        constraint->AddSource(&source, 1.0f);
    }
    // One record is filled again and again below, so each build has to overwrite what the one
    // before it left.
    ConstraintJobRecord record;
    ASSERT_TRUE(BuildConstraintJobRecord(record, aim, kConstraintAim));
    EXPECT_EQ(record.type, kConstraintJobAim);
    EXPECT_FLOAT_EQ(record.weight, 1.0f);
    ASSERT_TRUE(BuildConstraintJobRecord(record, lookAt, kConstraintLookAt));
    // Look-at has no job type of its own. It runs as an aim record and differs in how the builder
    // fills it, here by letting 1.7 through where aim cuts it to 1.
    EXPECT_EQ(record.type, kConstraintJobAim);
    EXPECT_FLOAT_EQ(record.weight, 1.7f);
    EXPECT_EQ(record.rotationAxes, 7);
    EXPECT_EQ(record.worldUpType, 0);

    // NaN fails every ordered comparison, so a plain clamp could let it through. The builder has
    // to turn it into 0.
    aim.weight = std::nanf("");
    ASSERT_TRUE(BuildConstraintJobRecord(record, aim, kConstraintAim));
    EXPECT_EQ(record.weight, 0.0f);
    // In mode 2 the constraint's weight is not used: 0.3 becomes 1.
    aim.mode = 2;
    aim.weight = 0.3f;
    ASSERT_TRUE(BuildConstraintJobRecord(record, aim, kConstraintAim));
    EXPECT_EQ(record.weight, 1.0f);
}

TEST_F(ConstraintTest, ModesAndTheOffsetSwitchShapeTheRecord)
{
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0));
    TestConstraint position(kConstraintPosition, target.GetGameObject());
    position.settings.axes = 1;
    position.settings.restTranslation = Vector3f(1, 2, 3);
    position.settings.offsetTranslation = Vector3f(4, 5, 6);
    // Switching offsets and axes off gives all three axes (7, not the 1 that was set) and a zero
    // offset. The rest is not part of the switch and is kept.
    position.usesOffsetsAndAxes = false;
    ConstraintJobRecord record;
    ASSERT_TRUE(BuildConstraintJobRecord(record, position, kConstraintPosition));
    EXPECT_EQ(record.translationAxes, 7);
    ExpectNear(record.offsetTranslation, Vector3f(0, 0, 0));
    ExpectNear(record.restTranslation, Vector3f(1, 2, 3));

    TestConstraint rotation(kConstraintRotation, target.GetGameObject());
    // Mode 2 goes further than the switch, which is still on here: weight 1, all axes, and zero
    // for both the offset and the rest, whatever the settings say.
    rotation.mode = 2;
    rotation.weight = 0.3f;
    rotation.settings.restRotation = Vector3f(10, 20, 30);
    rotation.settings.offsetRotation = Vector3f(1, 2, 3);
    rotation.settings.axes = 1;
    ASSERT_TRUE(BuildConstraintJobRecord(record, rotation, kConstraintRotation));
    EXPECT_EQ(record.weight, 1.0f);
    ExpectNear(record.restRotation, Vector3f(0, 0, 0));
    ExpectNear(record.offsetRotation, Vector3f(0, 0, 0));
    EXPECT_EQ(record.rotationAxes, 7);
}

// The packed axis field: one kind reads its low three bits, the parent constraint its
// translation axes there and its rotation axes from bits 3-5; higher bits are no axis.
TEST_F(ConstraintTest, EachKindReadsItsAxesFromThePackedField)
{
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0));
    // In 0b1110101 the low three bits are 101 = 5, bits 3-5 are 110 = 6 and bit 6 is ignored. A
    // parent constraint gets 5 and 6 from it, while a position constraint gets 5 and no rotation
    // axes.
    const struct
    {
        ConstraintKind kind;
        int32_t packed;
        int32_t translation, rotation, scale;
    } cases[] = {
        {kConstraintPosition, 0b1110101, 5, 0, 0}, {kConstraintRotation, 0b110011, 0, 3, 0},
        {kConstraintScale, 0b1000110, 0, 0, 6},    {kConstraintAim, 0b111001, 0, 1, 0},
        {kConstraintParent, 0b1110101, 5, 6, 0},   {kConstraintParent, 0b000111, 7, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.packed);
        TestConstraint constraint(c.kind, target.GetGameObject());
        constraint.settings.axes = c.packed;
        ConstraintJobRecord record;
        // These constraints have no sources, and the builder still returns true. Axis fields that
        // a kind does not use must come out as 0 even in a fresh record.
        ASSERT_TRUE(BuildConstraintJobRecord(record, constraint, c.kind));
        EXPECT_EQ(record.translationAxes, c.translation);
        EXPECT_EQ(record.rotationAxes, c.rotation);
        EXPECT_EQ(record.scaleAxes, c.scale);
    }
}

TEST_F(ConstraintTest, AParentRecordDropsAMissingSourceWithItsOffsets)
{
    Transform& target = MakeObject("Target", Vector3f(0, 0, 0));
    Transform& b = MakeObject("B", Vector3f(1, 0, 0));
    Transform& c = MakeObject("C", Vector3f(2, 0, 0));
    TestConstraint parent(kConstraintParent, target.GetGameObject());
    // Missing from the start, and first in the list, so that dropping it shifts every later index.
    parent.AddSource(nullptr, 1.0f);
    parent.AddSource(&b, 2.0f);
    parent.AddSource(&c, 3.0f);
    // 0x3F sets all six axis bits: 7 for translation and 7 for rotation.
    parent.settings.axes = 0x3F;
    parent.settings.sourceTranslationOffsets = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)};
    parent.settings.sourceRotationOffsets = {Vector3f(10, 0, 0), Vector3f(20, 0, 0), Vector3f(30, 0, 0)};
    ConstraintJobRecord record;
    ASSERT_TRUE(BuildConstraintJobRecord(record, parent, kConstraintParent));
    // Source, weight and both offsets have to move together: B was entry 1 and is now entry 0,
    // still with offset 2 and angle 20. Dropping the source alone would pair B with the offsets of
    // the missing one.
    ASSERT_EQ(record.sources.size(), 2u);
    EXPECT_EQ(record.sources[0], b.GetTransformAccess());
    EXPECT_EQ(record.sources[1], c.GetTransformAccess());
    // The weight is copied as given. The record does not hold it normalised.
    EXPECT_EQ(record.sourceWeights[0], 2.0f);
    ExpectNear(record.sourceTranslationOffsets[0], Vector3f(2, 0, 0));
    ExpectNear(record.sourceTranslationOffsets[1], Vector3f(3, 0, 0));
    ExpectNear(record.sourceRotationOffsets[0], Vector3f(20, 0, 0));
    ExpectNear(record.sourceRotationOffsets[1], Vector3f(30, 0, 0));
    EXPECT_EQ(record.translationAxes, 7);
    EXPECT_EQ(record.rotationAxes, 7);
}

TEST_F(ConstraintTest, AConstraintWhoseSourceIsAnotherConstrainedObjectRunsAfterIt)
{
    // A follows B's object; B follows a fixed anchor. A must see B's result of the same frame,
    // whichever order they joined in.
    Transform& anchor = MakeObject("Anchor", Vector3f(5, 0, 0));
    Transform& bObject = MakeObject("B", Vector3f(0, 0, 0));
    Transform& aObject = MakeObject("A", Vector3f(0, 0, 0));
    // Registered before B on purpose: in order of joining, A would run first and read B's old
    // place, (0, 0, 0).
    TestConstraint& a = Constrain(kConstraintPosition, aObject);
    a.AddSource(&bObject, 1.0f);
    TestConstraint& b = Constrain(kConstraintPosition, bObject);
    b.AddSource(&anchor, 1.0f);
    GetConstraintManager()->Update();
    ExpectNear(bObject.GetLocalPosition(), Vector3f(5, 0, 0));
    ExpectNear(aObject.GetLocalPosition(), Vector3f(5, 0, 0));
}

TEST_F(ConstraintTest, AConstraintFollowingAChildOfAConstrainedObjectRunsAfterIt)
{
    Transform& anchor = MakeObject("Anchor", Vector3f(0, 7, 0));
    Transform& bObject = MakeObject("B", Vector3f(0, 0, 0));
    // The child has no constraint of its own. It moves because B does, so the ordering has to look
    // at a source's parents as well as at the source itself.
    Transform& child = MakeObject("Child", Vector3f(1, 0, 0), &bObject);
    Transform& aObject = MakeObject("A", Vector3f(0, 0, 0));
    TestConstraint& a = Constrain(kConstraintPosition, aObject);
    a.AddSource(&child, 1.0f);
    TestConstraint& b = Constrain(kConstraintPosition, bObject);
    b.AddSource(&anchor, 1.0f);
    GetConstraintManager()->Update();
    // B goes to (0, 7, 0), which carries the child to (1, 7, 0). Had A run first, it would have
    // stopped at (1, 0, 0).
    ExpectNear(aObject.GetLocalPosition(), Vector3f(1, 7, 0));
}

// Neither constraint can come first here, so the ordering has to stop raising them at some point
// and still run both.
TEST_F(ConstraintTest, MutualConstraintsTerminate)
{
    Transform& aObject = MakeObject("A", Vector3f(2, 0, 0));
    Transform& bObject = MakeObject("B", Vector3f(4, 0, 0));
    TestConstraint& a = Constrain(kConstraintPosition, aObject);
    a.AddSource(&bObject, 1.0f);
    TestConstraint& b = Constrain(kConstraintPosition, bObject);
    b.AddSource(&aObject, 1.0f);
    GetConstraintManager()->Update();
    // Each closure holds both, so both are raised alike and share a group: each reads the other's
    // place from before the frame, and they swap.
    ExpectNear(aObject.GetLocalPosition(), Vector3f(4, 0, 0));
    // Run one after the other, both would end in the same place: A would move to 4, and B would
    // then read 4 and stay there.
    ExpectNear(bObject.GetLocalPosition(), Vector3f(2, 0, 0));
}

TEST_F(ConstraintTest, ManyConstraintsRunOnTheWorkers)
{
    Transform& source = MakeObject("Source", Vector3f(1, 2, 3));
    std::vector<Transform*> targets;
    for (int i = 0; i < 200; ++i)
    {
        Transform& target = MakeObject("Target", Vector3f(0, 0, 0));
        // No target is a source, so no constraint has to wait for another. Alternating two kinds
        // puts different record types into the same update. The parent constraints have no offsets
        // set, so their targets land on the source itself.
        TestConstraint& constraint = Constrain(i % 2 == 0 ? kConstraintPosition : kConstraintParent, target);
        constraint.AddSource(&source, 1.0f);
        // The pointers stay valid as this vector and m_Objects grow, since the transforms belong
        // to their game objects.
        targets.push_back(&target);
    }
    GetConstraintManager()->Update();
    for (Transform* target : targets)
        ExpectNear(target->GetLocalPosition(), Vector3f(1, 2, 3));
}
} // namespace constrainttests
