// Colliders in the kit: shapes on static actors of their own, filter data, enabled state and
// activation, layers and contact-report requests, triggers, ignore pairs, and box and sphere
// geometry under any scale with the deferred negative-scale warning.
#include <cmath>
#include <limits>
#include <vector>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Transform/Transform.h"

using namespace physx;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The floor expected for a box half extent that would otherwise be zero, tiny or not finite.
constexpr float kMinHalfExtent = 1.1920929e-7f;

// Counts every static actor in the default scene, so the tests compare it with an earlier count
// and not with a fixed number.
uint32_t StaticActorCount()
{
    return GetPhysicsScene(GetDefaultPhysicsSceneHandle())->kitScene->getNbActors(PxActorTypeFlag::eRIGID_STATIC);
}

using ColliderTest = PhysicsObjectTest;

// Valid just for a box collider that has a shape: box() reads the geometry as a box, and the shape
// is not checked for null.
PxVec3 HalfExtents(const Collider& collider)
{
    return collider.GetShape()->getGeometry().box().halfExtents;
}
} // namespace

TEST_F(ColliderTest, ShapeSitsOnAStaticActorOfItsOwnWithItsFilterData)
{
    // Taken before the box is made, so that the actor it brings shows up as exactly one more.
    const uint32_t before = StaticActorCount();
    BoxCollider& box = Make<BoxCollider>("Box");
    // The layer is changed while the shape exists, which tests that the change is passed on and
    // not just picked up when a shape is built.
    box.GetGameObject().SetLayer(9);
    PxShape* shape = box.GetShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(before + 1, StaticActorCount());
    EXPECT_EQ(&box, shape->userData);
    ASSERT_NE(nullptr, shape->getActor());
    EXPECT_EQ(PxActorType::eRIGID_STATIC, shape->getActor()->getType());
    // The shape names its collider, but the static actor names no body.
    // SimulationCallbackReceiver.cpp relies on the actor's type for the same reason.
    EXPECT_EQ(nullptr, shape->getActor()->userData);
    EXPECT_EQ(GetPhysicsScene(GetDefaultPhysicsSceneHandle()), box.GetPhysicsScene());

    // The collider's address is split over two 32-bit words, the low half in word1 and the high
    // half in word3; the low byte of word0 is the layer.
    const uint64_t address = reinterpret_cast<uintptr_t>(&box);
    const PxFilterData simulation = shape->getSimulationFilterData();
    EXPECT_EQ(9u, simulation.word0 & 0xFF) << "the layer change reached the shape";
    EXPECT_EQ(static_cast<uint32_t>(address), simulation.word1);
    EXPECT_EQ(physicsfilter::kStaticActor, simulation.word2);
    EXPECT_EQ(static_cast<uint32_t>(address >> 32), simulation.word3);
    const PxFilterData query = shape->getQueryFilterData();
    EXPECT_EQ(simulation.word0, query.word0);
    // The static-actor mark is in the simulation data alone; the other three words are the same in
    // both sets.
    EXPECT_EQ(0u, query.word2);
    EXPECT_EQ(simulation.word1, query.word1);
    EXPECT_EQ(simulation.word3, query.word3);
    // An exact comparison, so it also fails if the trigger flag or any further flag is set.
    EXPECT_EQ(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION,
              shape->getFlags());
    EXPECT_EQ(0.0f, shape->getRestOffset());

    DestroyObjectHighLevel(&box.GetGameObject());
    EXPECT_EQ(before, StaticActorCount()) << "the actor goes with the collider";
}

TEST_F(ColliderTest, EnabledStateAndActivationDecideTheShape)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    // The pointer serves as the shape's identity: getting the same one back shows that the shape
    // was not rebuilt.
    PxShape* first = box.GetShape();
    ASSERT_NE(nullptr, first);
    box.SetEnabled(true);
    EXPECT_EQ(first, box.GetShape()) << "setting the current value changes nothing";

    const uint32_t withShape = StaticActorCount();
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(nullptr, box.GetPhysicsScene());
    // One actor fewer: disabling takes away the static actor as well as the shape.
    EXPECT_EQ(withShape - 1, StaticActorCount());
    box.SetEnabled(true);
    EXPECT_NE(nullptr, box.GetShape());

    box.GetGameObject().SetActive(false);
    EXPECT_EQ(nullptr, box.GetShape()) << "deactivation removes the shape";
    // Toggled while the object is inactive. A shape needs both an enabled collider and an active
    // object, so it comes back with SetActive(true) below.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(nullptr, box.GetShape()) << "enabling on an inactive object builds nothing";
    box.GetGameObject().SetActive(true);
    EXPECT_NE(nullptr, box.GetShape());

    // Made on an inactive object, so the first shape is built by the activation and not by adding
    // the component.
    SphereCollider& sleeping = Make<SphereCollider>("Inactive", false);
    EXPECT_EQ(nullptr, sleeping.GetShape());
    sleeping.GetGameObject().SetActive(true);
    EXPECT_NE(nullptr, sleeping.GetShape());
}

TEST_F(ColliderTest, LayerAndContactReportBitsKeepEachOther)
{
    SphereCollider& sphere = Make<SphereCollider>("Sphere");
    ASSERT_NE(nullptr, sphere.GetShape());
    const int32_t stay = kOnCollisionStay.GetMessageID();
    const int32_t enter = kOnCollisionEnter.GetMessageID();
    const int32_t exit = kOnCollisionExit.GetMessageID();
    ASSERT_GE(stay, 0);
    // Stay asks for everything enter does plus one bit: 0x21C00 is 0x21400 with 0x800 added. Enter
    // and exit ask for the same bits, and a trigger message asks for none.
    EXPECT_EQ(0x21C00u, Collider::ContactReportBits(1u << stay));
    EXPECT_EQ(0x21C00u, Collider::ContactReportBits((1u << stay) | (1u << enter)));
    EXPECT_EQ(0x21400u, Collider::ContactReportBits(1u << enter));
    EXPECT_EQ(0x21400u, Collider::ContactReportBits(1u << exit));
    EXPECT_EQ(0u, Collider::ContactReportBits(1u << kOnTriggerStay.GetMessageID()));

    sphere.GetGameObject().SetLayer(4);
    sphere.SupportedMessagesDidChange(1u << enter);
    // The report bits and the layer share word0 without overlapping: 0x21400 with layer 4 is
    // 0x21404, and with layer 7 it is 0x21407.
    EXPECT_EQ(0x21400u | 4u, sphere.GetShape()->getSimulationFilterData().word0);
    sphere.GetGameObject().SetLayer(7);
    EXPECT_EQ(0x21400u | 7u, sphere.GetShape()->getSimulationFilterData().word0)
        << "a layer change keeps the contact-report bits";
    EXPECT_EQ(0x21400u | 7u, sphere.GetShape()->getQueryFilterData().word0);
    // No supported messages clears the report bits, which leaves the bare layer.
    sphere.SupportedMessagesDidChange(0);
    EXPECT_EQ(7u, sphere.GetShape()->getSimulationFilterData().word0) << "a message change keeps the layer";
}

TEST_F(ColliderTest, TriggerShapesNeverSimulate)
{
    BoxCollider& box = Make<BoxCollider>("Trigger");
    box.SetIsTrigger(true);
    const PxShapeFlags flags = box.GetShape()->getFlags();
    // A trigger still answers scene queries; it gives up simulation in exchange for the trigger
    // flag.
    EXPECT_NE(0, flags & PxShapeFlag::eTRIGGER_SHAPE);
    EXPECT_NE(0, flags & PxShapeFlag::eSCENE_QUERY_SHAPE);
    EXPECT_EQ(0, flags & PxShapeFlag::eSIMULATION_SHAPE);
    // Disabling and enabling builds a new shape, which has to take its flags from the stored
    // trigger state.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(0, box.GetShape()->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) << "a fresh shape stays a trigger";
    box.SetIsTrigger(false);
    EXPECT_NE(0, box.GetShape()->getFlags() & PxShapeFlag::eSIMULATION_SHAPE);
    box.Reset();
    EXPECT_FALSE(box.GetIsTrigger());
}

TEST_F(ColliderTest, IgnorePairsAreSymmetricAndLeftAtDestruction)
{
    BoxCollider& a = Make<BoxCollider>("A");
    SphereCollider& b = Make<SphereCollider>("B");
    BoxCollider& c = Make<BoxCollider>("C");
    a.IgnoreCollision(b, true);
    a.IgnoreCollision(c, true);
    // Ignoring itself is accepted as a call but leaves no entry, as the check below shows.
    a.IgnoreCollision(a, true);
    EXPECT_TRUE(a.IsIgnoring(b));
    EXPECT_TRUE(b.IsIgnoring(a));
    EXPECT_TRUE(c.IsIgnoring(a));
    EXPECT_FALSE(a.IsIgnoring(a)) << "never in its own set";
    // Both are ignored by A, but that does not make B and C ignore each other.
    EXPECT_FALSE(b.IsIgnoring(c));
    // Undone from one side, the pair is gone from both, while the pair with C stays.
    a.IgnoreCollision(b, false);
    EXPECT_FALSE(b.IsIgnoring(a));
    EXPECT_TRUE(a.IsIgnoring(c));

    DestroyObjectHighLevel(&a.GetGameObject());
    EXPECT_FALSE(c.IsIgnoring(*static_cast<Collider*>(static_cast<void*>(&a))))
        << "the destroyed collider left the other set";
}

// One row of the box table: the size and local scale to set, the half extents expected in the kit,
// and whether a negative-scale warning must be queued.
struct BoxCase
{
    Vector3f size;
    Vector3f scale;
    Vector3f half;
    bool warns;
};

TEST_F(ColliderTest, BoxHalfExtentsUnderAnyScale)
{
    // Each half extent is |size * scale| / 2, raised to the floor where needed: size -4 at scale 1
    // gives 2 and warns. NaN or infinity on one axis puts that axis alone on the floor, and 1e-12
    // / 2 falls below it. Zero and non-finite values don't warn.
    const BoxCase cases[] = {
        {{2, -4, 1}, {1, 1, 1}, {1, 2, 0.5f}, true},
        {{1, 1, 1}, {2, 3, 4}, {1, 1.5f, 2}, false},
        {{1, 2, 1}, {-1, 1, 1}, {0.5f, 1, 0.5f}, true},
        {{0, 1, 1}, {1, 1, 1}, {kMinHalfExtent, 0.5f, 0.5f}, false},
        {{1, 1, 1}, {kNaN, 1, 1}, {kMinHalfExtent, 0.5f, 0.5f}, false},
        {{1, 1, 1}, {kInf, 1, 1}, {kMinHalfExtent, 0.5f, 0.5f}, false},
        {{1, 1, 1}, {1, 1e-12f, 1}, {0.5f, kMinHalfExtent, 0.5f}, false},
    };
    BoxCollider& box = Make<BoxCollider>("Box");
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size.x << "," << c.size.y << "," << c.size.z << " scale "
                                        << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        // The scale is set before the size, and TransformChanged is then called by hand, so the
        // geometry is computed more than once per row. The warning must still be queued a single
        // time.
        box.GetGameObject().QueryTransform()->SetLocalScale(c.scale);
        box.SetSize(c.size);
        box.TransformChanged(false, true, false);
        const PxVec3 half = HalfExtents(box);
        EXPECT_FLOAT_EQ(c.half.x, half.x);
        EXPECT_FLOAT_EQ(c.half.y, half.y);
        EXPECT_FLOAT_EQ(c.half.z, half.z);
        EXPECT_EQ(c.warns, box.IsNegativeScaleWarningPosted());
        EXPECT_EQ(c.warns ? 1u : 0u, manager.GetDeferredWarningCount()) << "posted once however often computed";
        // Empties the queue, so the count of the next row starts from zero.
        manager.LogDeferredWarnings();
    }
}

TEST_F(ColliderTest, NegativeSizeWarnsOnceAtTheNextStepUnlessFixedBefore)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    {
        // Each block has its own recorder, so the counts don't carry over from one block to the
        // next.
        LogEntryRecorder log;
        box.SetSize(Vector3f(2.0f, -4.0f, 1.0f));
        EXPECT_EQ(0u, log.entries.size()) << "nothing is logged before the step";
        manager.LogDeferredWarnings();
        // The second call must add nothing: logging a warning also takes it off the queue.
        manager.LogDeferredWarnings();
        ASSERT_EQ(1u, log.entries.size());
        // Position 0 means the message begins with this text; the path may stand anywhere after
        // it.
        EXPECT_EQ(0u, log.entries[0].message.find("BoxColliders does not support negative scale or size."));
        EXPECT_NE(std::string::npos, log.entries[0].message.find(" Scene hierarchy path \"Box\""))
            << "the warning says where the box is";
        EXPECT_EQ(kLogModeWarning, log.entries[0].mode);
        EXPECT_EQ(box.GetInstanceID(), log.entries[0].instanceID);
    }
    {
        LogEntryRecorder log;
        box.SetSize(Vector3f(2.0f, -4.0f, 1.0f));
        // The size is valid again before the queue is logged, so the pending warning has to be
        // withdrawn.
        box.SetSize(Vector3f(2.0f, 4.0f, 1.0f));
        manager.LogDeferredWarnings();
        EXPECT_EQ(0u, log.entries.size()) << "fixed before the step";
    }
    {
        LogEntryRecorder log;
        box.SetSize(Vector3f(-1.0f, 1.0f, 1.0f));
        // The warning is still pending when its box is destroyed; left in the queue, it would
        // refer to an object that is gone.
        DestroyObjectHighLevel(&box.GetGameObject());
        EXPECT_EQ(0u, manager.GetDeferredWarningCount()) << "a destroyed box leaves the queue";
        manager.LogDeferredWarnings();
        EXPECT_EQ(0u, log.entries.size());
    }
}

TEST_F(ColliderTest, NonFiniteSizesRadiiAndCentresAreRefused)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    SphereCollider& sphere = Make<SphereCollider>("Sphere");
    LogEntryRecorder log;
    // Six calls, each with one bad component or value, and six log entries expected: three from
    // the box and three from the sphere. A single bad axis refuses the whole vector, so the valid
    // axes are not taken over either.
    box.SetSize(Vector3f(kInf, 1.0f, 1.0f));
    box.SetSize(Vector3f(1.0f, kNaN, 1.0f));
    box.SetCenter(Vector3f(0.0f, 0.0f, -kInf));
    sphere.SetRadius(kInf);
    sphere.SetRadius(kNaN);
    sphere.SetCenter(Vector3f(kNaN, 0.0f, 0.0f));
    EXPECT_EQ(6u, log.entries.size());
    EXPECT_EQ(Vector3f(1.0f, 1.0f, 1.0f), box.GetSize());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), box.GetCenter());
    EXPECT_EQ(0.5f, sphere.GetRadius());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), sphere.GetCenter());
    // The kit's sphere is checked as well as the field, since a refused value must not reach the
    // shape.
    EXPECT_FLOAT_EQ(0.5f, sphere.GetShape()->getGeometry().sphere().radius);
}

// One row of the sphere table: the radius and local scale to set, and the radius expected in the
// kit.
struct SphereCase
{
    float radius;
    Vector3f scale;
    float expected;
};

TEST_F(ColliderTest, SphereRadiusTakesTheLargestScaleAxis)
{
    // Sign is dropped from both factors: 0.5 at scale -4 gives 2, and -2 at scale 1 gives 2. A
    // zero radius and any non-finite axis give the smallest sphere, even where the other axes are
    // valid.
    const SphereCase cases[] = {
        {1.0f, {1, 3, -2}, 3.0f}, {0.0f, {1, 1, 1}, 0.00001f},    {-2.0f, {1, 1, 1}, 2.0f},
        {0.5f, {-4, 1, 1}, 2.0f}, {1.0f, {kInf, 1, 1}, 0.00001f}, {1.0f, {1, kNaN, 1}, 0.00001f},
    };
    SphereCollider& sphere = Make<SphereCollider>("Sphere");
    for (const SphereCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " scale " << c.scale.x << "," << c.scale.y << ","
                                        << c.scale.z);
        sphere.GetGameObject().QueryTransform()->SetLocalScale(c.scale);
        sphere.SetRadius(c.radius);
        sphere.TransformChanged(false, true, false);
        EXPECT_FLOAT_EQ(c.expected, sphere.GetShape()->getGeometry().sphere().radius);
    }
    // Two rows have negative axes and one a negative radius, and for a box such values would queue
    // a warning.
    EXPECT_EQ(0u, GetPhysicsManagerPtr()->GetDeferredWarningCount()) << "spheres never warn";
}

TEST_F(ColliderTest, StaticActorFollowsTheCentreAndTheTransform)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    Transform& transform = *box.GetGameObject().QueryTransform();
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Setting the centre moves the actor without a TransformChanged call, and it also picks up the
    // scale and position set just before.
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    PxTransform pose = box.GetShape()->getActor()->getGlobalPose();
    EXPECT_FLOAT_EQ(1.0f, pose.p.x);
    // The y position is 2 from the transform plus the centre's 1 times scale 2, which is 4. After
    // the move below it is 0 + 2.
    EXPECT_FLOAT_EQ(4.0f, pose.p.y) << "the centre is scaled with the game object";
    EXPECT_FLOAT_EQ(3.0f, pose.p.z);

    transform.SetPosition(Vector3f(-5.0f, 0.0f, 0.0f));
    // Nothing is set on the collider this time, so the test reports the move to it by hand. The
    // first flag is used for a move, where the scale tests use the second.
    box.TransformChanged(true, false, false);
    pose = box.GetShape()->getActor()->getGlobalPose();
    EXPECT_FLOAT_EQ(-5.0f, pose.p.x);
    EXPECT_FLOAT_EQ(2.0f, pose.p.y);
}

TEST_F(ColliderTest, StoredFieldsRoundTrip)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    box.SetSize(Vector3f(1.0f, 2.0f, 3.0f));
    box.SetCenter(Vector3f(0.5f, 0.0f, -0.5f));
    box.SetIsTrigger(true);
    BinaryWrite writer;
    box.VirtualTransfer(writer);
    // Checked before reading, so a failed write is not mistaken for a reading error.
    ASSERT_FALSE(writer.HasError());

    // Read into a collider of no game object: the stream names the written one's owner.
    BoxCollider* read = CreateObjectFromCode<BoxCollider>();
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), read->GetSize());
    EXPECT_EQ(Vector3f(0.5f, 0.0f, -0.5f), read->GetCenter());
    EXPECT_TRUE(read->GetIsTrigger());
    EXPECT_TRUE(read->GetEnabled());
    // Reading gave this collider the written box's game object as its owner. The link is cut
    // first, so that destroying it does not involve an object it was never added to.
    read->SetGameObjectInternal(nullptr);
    DestroySingleObject(read);
}

TEST_F(ColliderTest, BareColliderCannotBeCreated)
{
    // Collider is just a base for concrete shapes, so asking for an instance of it has to give
    // null.
    EXPECT_EQ(nullptr, Collider::CreateInstance(kMemPhysics, kCreateObjectDefault));
}

TEST_F(ColliderTest, ColliderMadeBeforeThePhysicsManagerTakesItsContactOffsetLater)
{
    // Scene objects can be produced while the global managers still load.
    m_Manager.Remove();
    // The object stays inactive, so no shape is needed while there is no manager to ask for a
    // default contact offset.
    SphereCollider& early = Make<SphereCollider>("Early", false);
    InstallManager();
    // The recorder starts after the manager is installed, so it sees just what the activation
    // logs.
    LogEntryRecorder log;
    early.GetGameObject().SetActive(true);
    ASSERT_NE(nullptr, early.GetShape());
    // The message after the macro is evaluated on failure alone, when there is at least one entry,
    // so front() is not called on an empty list.
    EXPECT_TRUE(log.entries.empty()) << log.entries.front().message;
    EXPECT_EQ(GetPhysicsManagerPtr()->GetDefaultContactOffset(), early.GetShape()->getContactOffset());
}

TEST_F(ColliderTest, WorldBoundsFollowTheShapeOrTheTransform)
{
    BoxCollider& box = Make<BoxCollider>("Box");
    box.SetSize(Vector3f(2.0f, 4.0f, 6.0f));
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    Transform& transform = *box.GetGameObject().QueryTransform();
    // A quarter turn about z: the box's y extent lies along x.
    transform.SetPositionAndRotation(Vector3f(1.0f, 2.0f, 3.0f),
                                     Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    // This test makes no TransformChanged call; with auto sync on, reading the bounds has to see
    // the new pose.
    GetPhysicsManagerPtr()->SetAutoSyncTransforms(true);
    // Size (2, 4, 6) has half extents (1, 2, 3), and the turn swaps x and y to (2, 1, 3). The
    // centre offset (0, 1, 0) turns to (-1, 0, 0), so the centre is (1, 2, 3) + (-1, 0, 0) = (0,
    // 2, 3).
    const AABB bounds = box.GetWorldBounds();
    const struct
    {
        const char* name;
        Vector3f actual;
        Vector3f expected;
    } checks[] = {
        {"centre", bounds.m_Center, Vector3f(0.0f, 2.0f, 3.0f)},
        {"extent", bounds.m_Extent, Vector3f(2.0f, 1.0f, 3.0f)},
    };
    // Compared per axis with a tolerance, since the rounded square roots in the rotation leave
    // small errors.
    for (const auto& check : checks)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(check.expected[axis], check.actual[axis], 1e-5f) << check.name << " axis " << axis;

    Transform& elsewhere = *Make<SphereCollider>("Elsewhere").GetGameObject().QueryTransform();
    elsewhere.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    // The other transform is neither turned nor scaled, so the extents stay (1, 2, 3) and the
    // centre is (10, 0, 0) + (0, 1, 0). The box's own rotation must not enter.
    const AABB there = box.GetBoundsAtTransform(elsewhere);
    EXPECT_EQ(Vector3f(10.0f, 1.0f, 0.0f), there.m_Center) << "the centre point at that transform";
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), there.m_Extent);

    box.SetEnabled(false);
    const AABB none = box.GetWorldBounds();
    // The collider's centre offset is left out here: the result is the bare position with no
    // extent.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), none.m_Center) << "without a shape: the transform's position";
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), none.m_Extent);
}
