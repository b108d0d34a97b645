/*
 * Keeps one kit shape in step with a collider component: makes it, places it, sets its flags and
 * filter data, and takes it down. The shape hangs on the actor of the nearest active body up the
 * hierarchy, or on a static actor of the collider's own; null user data on the actor marks the
 * second case, and later pose updates branch on it. The setters for centre, trigger and material
 * store the field even without a shape, since creation reads the fields, and call
 * CompletePhysicsJobs before they change a live one.
 */
#include "Modules/Physics/Collider.h"
#include <algorithm>
#include <cmath>
#include "Modules/Physics/PhysicMaterialReference.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/QueryHitCollectors.h"
#include "Modules/Physics/RayClipping.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/PxShapeExt.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

using namespace physx;

namespace
{
// The kit's pair flags (touch found, persists, lost, contact points) shifted into word 0.
constexpr uint32_t kReportTouchAndPoints = 0x21400;
// Differs from the set above only by 0x800, the flag for a touch that persists. Both leave the low
// eight bits clear, so they combine with a layer without overlap.
constexpr uint32_t kReportTouchStayAndPoints = 0x21C00;
constexpr uint32_t kLayerBits = 0xFF;

uint32_t MaskBit(const MessageIdentifier& message)
{
    // The range test keeps the shift defined. A message without a bit gives 0, so a test against
    // it simply fails.
    const int32_t id = message.GetMessageID();
    if (id < 0 || id >= 32 || !message.HasOption(MessageIdentifier::kSupportedInMask))
        return 0;
    return 1u << id;
}

// Returns a reference into the holder, so the holder must outlive its use. Whatever is not a box
// is read as a sphere, so a ComputeGeometry override has to return one of the two.
const PxGeometry& HeldGeometry(const PxGeometryHolder& holder)
{
    if (holder.getType() == PxGeometryType::eBOX)
        return holder.box();
    return holder.sphere();
}

PxTransform ToKitPose(const Vector3f& position, const Quaternionf& rotation)
{
    return PxTransform(PxVec3(position.x, position.y, position.z),
                       PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
}

// Within rounding: a relative pose computed from two world poses rarely repeats exactly.
bool SamePose(const PxTransform& a, const PxTransform& b)
{
    // Positions are compared by squared distance. q and -q are the same rotation, hence the
    // absolute value of the dot product; for unit quaternions a dot of 1 - 1e-6 is a turn of about
    // 0.0028 radians.
    constexpr float kTolerance = 1e-6f;
    const float dp = (a.p.x - b.p.x) * (a.p.x - b.p.x) + (a.p.y - b.p.y) * (a.p.y - b.p.y) + (a.p.z - b.p.z) * (a.p.z - b.p.z);
    const float dot = a.q.x * b.q.x + a.q.y * b.q.y + a.q.z * b.q.z + a.q.w * b.q.w;
    return dp <= kTolerance * kTolerance && std::fabs(dot) >= 1.0f - kTolerance;
}

void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->LayersChanged();
}

void OnForceRecreateCollider(Object* receiver, int, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    if (collider.GetGameObjectPtr() != nullptr && collider.IsActive() && collider.GetEnabled())
        collider.CreateShape();
}

void InitColliderClass()
{
    if (kOnLayersChanged.GetMessageID() < 0 || kForceRecreateCollider.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<Collider>(), kOnLayersChanged, &OnLayersChanged, nullptr);
    handler.RegisterMessageCallback(TypeOf<Collider>(), kForceRecreateCollider, &OnForceRecreateCollider, nullptr);
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}
} // namespace

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Shape(nullptr),
      m_Center(0.0f, 0.0f, 0.0f),
      m_PhysicsScene(nullptr),
      m_Material(0),
      m_IgnoreSet(kMemPhysics),
      m_ContactOffset(0.0f),
      m_IsTrigger(false),
      m_Enabled(true)
{
    // Without a manager the offset stays 0, which CreateShapeWithGeometry reads as not yet set.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() = default;

uint32_t Collider::ContactReportBits(uint32_t supportedMessages)
{
    // Stay is tested first because its set contains the other one; the reverse order would lose
    // persisting touches for an object that handles both enter and stay.
    if ((supportedMessages & MaskBit(kOnCollisionStay)) != 0)
        return kReportTouchStayAndPoints;
    if ((supportedMessages & (MaskBit(kOnCollisionEnter) | MaskBit(kOnCollisionExit))) != 0)
        return kReportTouchAndPoints;
    return 0;
}

Transform* Collider::GetTransformPtr() const
{
    return QueryTransform();
}

Vector3f Collider::GetWorldCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

namespace
{
// Turns two corners into a centre and half extents: (1, 0, 0) and (3, 4, 0) give centre (2, 2, 0)
// and extents (1, 2, 0).
AABB ToAABB(const PxBounds3& bounds)
{
    const Vector3f minimum(bounds.minimum.x, bounds.minimum.y, bounds.minimum.z);
    const Vector3f maximum(bounds.maximum.x, bounds.maximum.y, bounds.maximum.z);
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}
} // namespace

AABB Collider::GetWorldBounds() const
{
    // m_Shape is tested again after the sync, so nothing read before it is relied on.
    if (m_Shape != nullptr)
        SyncTransformsIfAutoSync();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
    {
        const Transform* transform = GetTransformPtr();
        return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f),
                    Vector3f(0.0f, 0.0f, 0.0f));
    }
    return ToAABB(PxShapeExt::getWorldBounds(*m_Shape, *m_Shape->getActor(), 1.0f));
}

AABB Collider::GetBoundsAtTransform(const Transform& transform) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    if (m_Shape == nullptr)
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    const PxTransform pose(PxVec3(position.x, position.y, position.z), PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
    // The extents come from the shape's present geometry turned by the given rotation, not from
    // the given transform's scale. The pose is built from the transform's position, without
    // m_Center, so the centre is then replaced by m_Center taken through the transform.
    AABB bounds = ToAABB(PxShapeExt::getWorldBounds(*m_Shape, pose, 1.0f));
    bounds.m_Center = transform.TransformPoint(m_Center);
    return bounds;
}

Vector3f Collider::GetWorldScale() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
}

void Collider::SetCenter(const Vector3f& center)
{
    if (!IsFinite(center))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "%s center must be finite (%g, %g, %g)", GetType()->className, center.x,
                               center.y, center.z);
        return;
    }
    CompletePhysicsJobs();
    m_Center = center;
    // The mass update is forced because a moved centre shifts the body's mass even when the
    // collider sits on the body's own object, a case UpdateShapePose otherwise skips.
    if (m_Shape != nullptr)
        UpdateShapePose(true);
}

void Collider::CreateShape(Rigidbody* ignoredBody)
{
    CompletePhysicsJobs();
    // The old shape goes first, as CreateShapeWithGeometry overwrites m_Shape and would lose it.
    // If creation then fails, the collider is left without a shape.
    if (m_Shape != nullptr)
        DestroyShape();
    const PxGeometryHolder geometry = ComputeGeometry();
    CreateShapeWithGeometry(HeldGeometry(geometry), ignoredBody);
}

void Collider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    CompletePhysicsJobs();
    const PxGeometryHolder geometry = ComputeGeometry();
    m_Shape->setGeometry(HeldGeometry(geometry));
}

void Collider::CleanupBeforeDestroy()
{
    // Leave every ignore pair, so that no other collider keeps a pointer to this one.
    dynamic_array<Collider*> members(m_IgnoreSet);
    // The loop runs over a copy since IgnoreCollision erases from m_IgnoreSet as it goes.
    for (Collider* other : members)
        IgnoreCollision(*other, false);
    m_IgnoreSet.clear();
    DestroyShape();
    Super::CleanupBeforeDestroy();
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!WantsShape())
    {
        DestroyShape();
        return;
    }
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so an existing shape is brought up to date by
        // passing them through their own setters.
        SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
}

void Collider::Reset()
{
    Super::Reset();
    ResetColliderFields();
}

void Collider::ResetFromContext()
{
    Super::ResetFromContext();
    FitToRendererBounds();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    DestroyShape();
}

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    CompletePhysicsJobs();
    m_Enabled = enabled;
    DestroyShape();
    CreateShapeIfNeeded();
}

void Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && WantsShape())
        CreateShape();
}

void Collider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    DestroyShape();
    CreateShape();
}

PxMaterial* Collider::ResolveMaterial() const
{
    // No physic material class exists in this build: every shape takes the kit's first
    // material, which the physics manager configures.
    PxPhysics* physics = GetKitPhysics();
    // Stays null when the kit has no material; CreateShapeWithGeometry then fails, and SetMaterial
    // leaves the shape as it is.
    PxMaterial* material = nullptr;
    if (physics != nullptr)
        physics->getMaterials(&material, 1, 0);
    return material;
}

Rigidbody* Collider::FindAttachedBody(const Rigidbody* ignored) const
{
    if (m_GameObject == nullptr)
        return nullptr;
    // The walk begins at the collider's own object and the nearest match wins. The ignored body
    // and bodies on inactive objects are passed over without ending the search: with active bodies
    // on the parent and grandparent, ignoring the parent's yields the grandparent's.
    for (const Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        Rigidbody* body = transform->GetGameObject().QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignored && transform->GetGameObject().IsActive())
            return body;
    }
    return nullptr;
}

// The body the shape really hangs on, while FindAttachedBody gives the one the hierarchy asks for
// now; HierarchyChanged compares the two.
Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

bool Collider::HierarchyChanged()
{
    if (m_Shape == nullptr || FindAttachedBody(nullptr) == GetAttachedRigidbody())
        return false;
    RecreateShape();
    return true;
}

void Collider::RecreateIgnoring(Rigidbody* body)
{
    if (WantsShape())
        CreateShape(body);
}

void Collider::UpdateBodyMassProperties()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

// Expresses the collider's world centre and rotation in the body's frame by undoing the body's
// position and rotation. Scale is not undone, so the offset is in world units: an unrotated body
// at (10, 0, 0) and a collider centre at (12, 1, 0) give (2, 1, 0). On failure pose is left
// untouched, so callers must test the result before using it.
bool Collider::ComputeRelativePose(const Rigidbody& body, PxTransform& pose) const
{
    const Transform* own = GetTransformPtr();
    const Transform* bodyTransform = body.QueryTransform();
    if (own == nullptr || bodyTransform == nullptr)
        return false;
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform->GetPositionAndRotation(bodyPosition, bodyRotation);
    const Quaternionf inverse = Inverse(bodyRotation);
    const Vector3f position = RotateVectorByQuaternion(inverse, GetWorldCenter() - bodyPosition);
    const Quaternionf rotation = Normalize(inverse * own->GetRotation());
    if (!IsFinite(position) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Infinity or NaN floating point numbers appear when calculating the transform matrix "
                               "for a Collider. ");
        return false;
    }
    pose = ToKitPose(position, rotation);
    return true;
}

bool Collider::CreateShapeWithGeometry(const PxGeometry& geometry, Rigidbody* ignoredBody)
{
    static const char kActorError[] =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr || m_GameObject == nullptr)
        return false;
    m_PhysicsScene = GetPhysicsSceneForGameObject(*m_GameObject);
    Rigidbody* body = FindAttachedBody(ignoredBody);
    PxRigidActor* actor = nullptr;
    // A body brings its own actor. A static actor is made only with a live kit scene, which is why
    // the static branch further down can use m_PhysicsScene without a test.
    if (body != nullptr)
        actor = body->EnsureActor();
    else if (m_PhysicsScene != nullptr && m_PhysicsScene->kitScene != nullptr)
        actor = physics->createRigidStatic(PxTransform());
    if (actor == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "%s", kActorError);
        return false;
    }
    PxMaterial* material = ResolveMaterial();
    PxShape* shape = material != nullptr
                         ? physics->createShape(geometry, material, true,
                                                PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                    PxShapeFlag::eVISUALIZATION)
                         : nullptr;
    if (shape != nullptr && body != nullptr)
    {
        // The filter data and flags are in place before the shape joins a simulated actor.
        PxTransform local;
        if (ComputeRelativePose(*body, local))
            shape->setLocalPose(local);
    }
    if (shape != nullptr)
    {
        shape->userData = this;
        // The address is split over word1 and word3 so that a filter can get back to the collider
        // from the data alone. word2 carries the actor kind for simulation and stays 0 for
        // queries.
        const uint64_t address = reinterpret_cast<uintptr_t>(this);
        const uint32_t word0 = m_GameObject->GetLayer() & kLayerBits;
        const uint32_t kind = body != nullptr ? physicsfilter::kDynamicActor : physicsfilter::kStaticActor;
        shape->setSimulationFilterData(
            PxFilterData(word0, static_cast<uint32_t>(address), kind, static_cast<uint32_t>(address >> 32)));
        shape->setQueryFilterData(
            PxFilterData(word0, static_cast<uint32_t>(address), 0, static_cast<uint32_t>(address >> 32)));
        ApplyFlags(*shape);
        shape->setRestOffset(0.0f);
        // A collider made before the physics manager existed (a scene object produced while
        // the managers load) has no offset yet: the manager's default applies once it exists,
        // and the kit keeps its own while there is none.
        if (!(m_ContactOffset > 0.0f))
            if (const PhysicsManager* manager = GetPhysicsManagerPtr())
                m_ContactOffset = manager->GetDefaultContactOffset();
        // The kit wants a contact offset larger than the rest offset, so one that is not positive
        // is not passed on.
        if (m_ContactOffset > 0.0f)
            shape->setContactOffset(m_ContactOffset);
    }
    // Nothing is kept in m_Shape until the attach succeeds. A failure releases the shape and an
    // actor made here, but leaves a body's actor alone.
    if (shape == nullptr || !actor->attachShape(*shape))
    {
        if (shape != nullptr)
            shape->release();
        if (body == nullptr)
            actor->release();
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Could not create shape for collider. Maybe you are attaching too many shapes to "
                               "rigidbody?");
        return false;
    }
    // Set before the calls below, because the bit setters and UpdateStaticActorPose return at once
    // while m_Shape is null.
    m_Shape = shape;
    if (body != nullptr)
    {
        SetCollisionDetectionBits(body->GetCollisionDetectionMode());
        SetCollisionsOffBit(!body->GetDetectCollisions());
        // A handler on either object is enough to ask for contact reports, so the two message
        // masks are joined.
        uint32_t messages = m_GameObject->GetSupportedMessages();
        if (body->GetGameObjectPtr() != nullptr)
            messages |= body->GetGameObject().GetSupportedMessages();
        PxFilterData data = shape->getSimulationFilterData();
        data.word0 = (data.word0 & kLayerBits) | ContactReportBits(messages);
        shape->setSimulationFilterData(data);
        UpdateBodyMassProperties();
    }
    else
    {
        // The actor was created at the identity pose, so it is placed before it enters the scene;
        // otherwise it would first appear at the origin.
        UpdateStaticActorPose();
        m_PhysicsScene->kitScene->addActor(*actor);
        SupportedMessagesDidChange(m_GameObject->GetSupportedMessages());
    }
    UpdatePhysicsTransformInterest(*m_GameObject);
    return true;
}

void Collider::SetCollisionDetectionBits(int32_t mode)
{
    if (m_Shape == nullptr)
        return;
    PxFilterData data = m_Shape->getSimulationFilterData();
    data.word2 &= ~physicsfilter::kContinuousAgainstAll;
    // Mode 1 asks for continuous detection against static shapes, modes 2 and 3 both ask for it
    // against all, and any other mode adds nothing.
    if (mode == 1)
        data.word2 |= physicsfilter::kContinuousAgainstStatic;
    else if (mode == 2 || mode == 3)
        data.word2 |= physicsfilter::kContinuousAgainstAll;
    m_Shape->setSimulationFilterData(data);
}

void Collider::SetCollisionsOffBit(bool off)
{
    if (m_Shape == nullptr)
        return;
    PxFilterData data = m_Shape->getSimulationFilterData();
    data.word2 =
        off ? (data.word2 | physicsfilter::kDetectCollisionsOff) : (data.word2 & ~physicsfilter::kDetectCollisionsOff);
    m_Shape->setSimulationFilterData(data);
}

void Collider::ApplyFlags(PxShape& shape) const
{
    // The kit does not allow a shape to be a simulation shape and a trigger at once, so the whole
    // set is written in one call instead of raising one flag beside the other. The visualization
    // flag is carried over. Triggers keep the scene query flag, which leaves it to
    // CastFilter::preFilter whether a query hits them.
    const PxShapeFlags kept = shape.getFlags() & PxShapeFlag::eVISUALIZATION;
    if (m_IsTrigger)
        shape.setFlags(PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | kept);
    else
        shape.setFlags(PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | kept);
}

void Collider::DestroyShape()
{
    if (m_Shape != nullptr)
    {
        CompletePhysicsJobs();
        // The scene's trigger pairs hold this collider: they end with the shape.
        ForgetColliderTriggerPairs(*this);
        // The actor is read before m_Shape is cleared, and m_Shape is cleared before the actor is
        // touched, so a call that comes back to this collider meanwhile finds no shape.
        PxRigidActor* actor = m_Shape->getActor();
        PxShape* shape = m_Shape;
        m_Shape = nullptr;
        Rigidbody* body = actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
        if (body != nullptr)
        {
            actor->detachShape(*shape, true); // the kit frees a detached shape
            body->UpdateMassDistribution();
        }
        else if (actor != nullptr)
            actor->release(); // the collider's own static actor, with its shape
        else
            shape->release();
        if (m_GameObject != nullptr)
            UpdatePhysicsTransformInterest(*m_GameObject);
    }
    // Cleared even without a shape, since a creation that failed may already have stored the
    // scene.
    m_PhysicsScene = nullptr;
}

// Moves only a static actor of the collider's own; an actor with user data belongs to a body and
// is left alone. The actor itself is put at the collider's centre, so its shape needs no local
// offset.
void Collider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || m_Shape->getActor()->userData != nullptr ||
        transform == nullptr)
        return;
    m_Shape->getActor()->setGlobalPose(ToKitPose(GetWorldCenter(), transform->GetRotation()));
}

void Collider::UpdateShapePose(bool forceMassUpdate)
{
    CompletePhysicsJobs();
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    PxTransform local;
    if (ComputeRelativePose(*body, local) && !SamePose(local, m_Shape->getLocalPose()))
    {
        // Only a real change reaches the kit: a body moved with its collider gives the same
        // relative pose again, within rounding, and the body keeps its contacts as they are.
        m_Shape->setLocalPose(local);
        body->WakeUp();
    }
    // A collider on another object than the body's can move relative to it and so change the mass
    // distribution. One on the body's own object moves along with it and is skipped unless the
    // caller forces the update.
    if (body->GetGameObjectPtr() != m_GameObject || forceMassUpdate)
        UpdateBodyMassProperties();
}

void Collider::TransformChanged(bool positionOrRotationChanged, bool scaleChanged, bool forceMassUpdate)
{
    // A scale change moves the pose as well, because GetWorldCenter takes m_Center through the
    // transform: a centre of (0, 1, 0) under a scale of 2 lies 2 units from the origin, not 1.
    if (positionOrRotationChanged || scaleChanged)
        UpdateShapePose(forceMassUpdate);
    if (scaleChanged)
        ScaleChanged();
}

void Collider::SupportedMessagesDidChange(uint32_t supportedMessages)
{
    if ((supportedMessages & MaskBit(kOnTriggerStay)) != 0)
        StartTriggerStayForCollider(*this);
    // Only a shape on its own static actor is rewritten here. For a shape on a body the bits also
    // depend on the body's messages, which this argument need not include.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    PxFilterData data = m_Shape->getSimulationFilterData();
    data.word0 = (data.word0 & kLayerBits) | ContactReportBits(supportedMessages);
    m_Shape->setSimulationFilterData(data);
}

void Collider::LayersChanged()
{
    if (m_Shape == nullptr || m_GameObject == nullptr)
        return;
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    PxFilterData simulation = m_Shape->getSimulationFilterData();
    PxFilterData query = m_Shape->getQueryFilterData();
    simulation.word0 = (simulation.word0 & ~kLayerBits) | (m_GameObject->GetLayer() & kLayerBits);
    // The query word receives the contact report bits along with the layer; CastFilter::preFilter
    // looks only at the low five bits, so they do not affect the layer test.
    query.word0 = simulation.word0;
    simulation.word1 = query.word1 = static_cast<uint32_t>(address);
    simulation.word3 = query.word3 = static_cast<uint32_t>(address >> 32);
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    CompletePhysicsJobs();
    ApplyFlags(*m_Shape);
    // Recomputed after the flags are set, so that the body's mass distribution is worked out with
    // the new kind of shape.
    UpdateBodyMassProperties();
}

void Collider::SetMaterial(int32_t materialInstanceID)
{
    m_Material = materialInstanceID;
    if (m_Shape == nullptr)
        return;
    CompletePhysicsJobs();
    PxMaterial* material = ResolveMaterial();
    if (material != nullptr)
        m_Shape->setMaterials(&material, 1);
}

void Collider::RefreshFiltering()
{
    // The filter data stay as they are, but the pair filter's answer changed.
    if (m_Shape != nullptr)
        m_Shape->resetFiltering();
}

// Keeps the relation symmetric: each collider of a pair holds the other, which lets
// CleanupBeforeDestroy find all partners from its own set. Each set is sorted by address, and
// lower_bound gives both the lookup result and the place to insert. Repeating a call changes
// nothing, so no duplicates arise and filtering is reset only on a real change.
void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    CompletePhysicsJobs();
    auto change = [ignore](Collider& owner, Collider* member)
    {
        auto position = std::lower_bound(owner.m_IgnoreSet.begin(), owner.m_IgnoreSet.end(), member);
        const bool present = position != owner.m_IgnoreSet.end() && *position == member;
        if (present == ignore)
            return;
        if (ignore)
            owner.m_IgnoreSet.insert(position, member);
        else
            owner.m_IgnoreSet.erase(position);
        owner.RefreshFiltering();
    };
    change(*this, &other);
    change(other, this);
}

// Relies on the order that IgnoreCollision maintains. As the relation is symmetric, asking either
// collider of a pair gives the same answer, and CastFilter::preFilter asks just one.
bool Collider::IsIgnoring(const Collider& other) const
{
    Collider* key = const_cast<Collider*>(&other);
    return std::binary_search(m_IgnoreSet.begin(), m_IgnoreSet.end(), key);
}

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::StoredReference<PhysicMaterial> material{m_Material};
    transfer.Transfer(material, "m_Material");
    m_Material = material.instanceID;
    // A remapping pass deals with object references, and m_Material is the only one handled here,
    // so the plain flags are left out of it.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaBoolean);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_CLASS_FULL(Collider, kClassIDCollider, kTypeIsAbstract, "", &InitColliderClass, nullptr, nullptr,
                            nullptr, 0)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    SyncTransformsIfAutoSync();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return false;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PxHitFlags flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
    if (manager != nullptr && manager->m_QueriesHitBackfaces)
        flags |= PxHitFlag::eMESH_BOTH_SIDES;
    if (!ClipRayToBounds(PxShapeExt::getWorldBounds(*m_Shape, *m_Shape->getActor()), origin, direction, maxDistance))
        return false;
    PxRaycastHit kitHit;
    // At most one hit is requested, and a return of 0 means a miss. A distance that is not above
    // 0, as for a ray starting inside the shape, counts as a miss too, the same rule as
    // CastFilter::postFilter; the negated comparison also rejects NaN. hit is written only on
    // success.
    if (PxShapeExt::raycast(*m_Shape, *m_Shape->getActor(), PxVec3(origin.x, origin.y, origin.z),
                            PxVec3(direction.x, direction.y, direction.z), maxDistance, flags, 1, &kitHit) == 0 ||
        !(kitHit.distance > 0.0f))
        return false;
    hit = ConvertRaycastHit(kitHit);
    return true;
}
