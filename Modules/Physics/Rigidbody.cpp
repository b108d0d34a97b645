/*
 * Holds a rigid body's settings in fields and mirrors them onto a dynamic actor, which is replaced
 * when the body enters or leaves a scene. Setters with a field work without an actor, and
 * PushSettings replays those fields onto a new one; velocities and solver counts live on the actor
 * and are copied across by CreateDynamicActor. Mass, centre of mass, inertia and frozen axes meet
 * in UpdateMassDistribution. Transform edits enter through SyncFromTransform, SetPosition and
 * SetRotation. Code that changes the actor first waits for running physics work with
 * CompletePhysicsJobs.
 */
#include "Modules/Physics/Rigidbody.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Transform/Transform.h"

using namespace physx;

namespace
{
constexpr float kMinInertia = 1.1920929e-7f;
constexpr int16_t kStoredVersion = 2;

PxVec3 ToKit(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

Vector3f FromKit(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

PxQuat ToKit(const Quaternionf& q)
{
    return PxQuat(q.x, q.y, q.z, q.w);
}

Quaternionf FromKit(const PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The colliders whose shapes sit on the actor.
std::vector<Collider*> CollidersOn(const PxRigidDynamic& actor)
{
    // A separate list, because callers destroy the shapes while walking it, and the actor's own
    // shape list changes as they do.
    std::vector<Collider*> colliders;
    colliders.reserve(actor.getNbShapes());
    for (PxShape* shape : actor.shapes())
        if (shape->userData != nullptr)
            colliders.push_back(static_cast<Collider*>(shape->userData));
    return colliders;
}

// The message reaches every game object of the hierarchy below the transform, itself included.
void SendToHierarchy(Transform& transform, const MessageIdentifier& message)
{
    MessageData data;
    transform.GetGameObject().SendMessageAny(message, data);
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            SendToHierarchy(*child, message);
}

// Equal within the squared tolerance of 1e-10 on the position and on the quaternion (either sign).
bool SameKitPose(const PxTransform& a, const PxTransform& b)
{
    // Compared with squared lengths, so positions up to about 0.00001 units apart count as equal.
    // A shift of 0.000005 gives 2.5e-11 and passes; one of 0.00002 gives 4e-10 and counts as a
    // move.
    constexpr float kTolerance = 9.9999994e-11f;
    const float dx = a.p.x - b.p.x, dy = a.p.y - b.p.y, dz = a.p.z - b.p.z;
    if (dx * dx + dy * dy + dz * dz > kTolerance)
        return false;
    const auto squaredDifference = [&a, &b](float sign)
    {
        const float x = a.q.x - sign * b.q.x, y = a.q.y - sign * b.q.y, z = a.q.z - sign * b.q.z,
                    w = a.q.w - sign * b.q.w;
        return x * x + y * y + z * z + w * w;
    };
    // A quaternion and its negation describe the same rotation. (0, 0, 0, 1) against (0, 0, 0, -1)
    // gives 4 with the first sign and 0 with the second, so the poses are equal.
    return squaredDifference(1.0f) <= kTolerance || squaredDifference(-1.0f) <= kTolerance;
}

// Accepts lengths within 0.01 of 1, which leaves room for rounding: (0.1, 0, 0, 1) has length
// 1.005 and passes. An all-zero quaternion has length 0 and is refused, and so is one with a NaN
// or infinite component.
bool IsUnitQuaternion(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return std::isfinite(length) && std::fabs(length - 1.0f) < 0.01f;
}
// Moves a kinematic body's target part by part (the other part kept from the pending target, or
// the pose when none is pending): the next step reaches it, pushing what lies in the way, never a
// teleport. A body outside a scene has no target to move.
void MoveKinematicTargetPart(PxRigidDynamic* actor, const PxVec3* position, const PxQuat* rotation)
{
    if (actor->getScene() == nullptr)
        return;
    // The pose is a starting value that getKinematicTarget overwrites when a target is pending.
    // This is how MovePosition followed by MoveRotation before the next step ends with both parts
    // in the target.
    PxTransform target = actor->getGlobalPose();
    actor->getKinematicTarget(target);
    if (position != nullptr)
        target.p = *position;
    if (rotation != nullptr)
        target.q = *rotation;
    actor->setKinematicTarget(target);
}
} // namespace

// No actor is made here; CreateDynamicActor does that later. Inertia and centre of mass start as
// implicit, that is, derived from the shapes until a setter supplies them.
Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Actor(nullptr),
      m_Scene(nullptr),
      m_Mass(1.0f),
      m_Drag(0.0f),
      m_AngularDrag(0.05f),
      m_Constraints(0),
      m_CollisionDetection(kDiscrete),
      m_AppliedCollisionDetection(kDiscrete),
      m_InScene(false),
      m_ImplicitTensor(true),
      m_ImplicitCenterOfMass(true),
      m_UseGravity(true),
      m_IsKinematic(false),
      m_DetectCollisions(true),
      m_AppliedDetectCollisions(true),
      m_KinematicTargetPending(false),
      m_Interpolate(0)
{
}

// The actor is not released here. CleanupBeforeDestroy does it, while the colliders and the game
// object can still be reached.
Rigidbody::~Rigidbody() = default;

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_CollisionDetection = kDiscrete;
    m_Interpolate = 0;
    if (m_Actor == nullptr)
    {
        m_DetectCollisions = true;
        return;
    }
    PushSettings();
    SetConstraints(0);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN or infinite mass in stored data becomes 1, since clamping would let NaN through. A
    // finite mass outside the range moves to the nearer limit.
    m_Mass = std::isfinite(m_Mass) ? std::clamp(m_Mass, kMinMass, kMaxMass) : 1.0f;
}

// Replays the stored settings onto the current actor. The kinematic state goes first, because the
// mass and collision mode setters choose their behaviour by it and the actor has to agree by then.
// Constraints are not a separate step: UpdateMassDistribution applies them where it recomputes the
// inertia.
void Rigidbody::PushSettings()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    const bool detect = m_DetectCollisions;
    // SetDetectCollisions returns early when the applied value equals the requested one. Flipping
    // the applied value first forces the setting onto every shape of the actor.
    m_AppliedDetectCollisions = !detect;
    SetDetectCollisions(detect);
}

void Rigidbody::CleanupBeforeDestroy()
{
    // Colliders that stay behind on a live hierarchy move to another body or to static actors.
    ReleaseDynamicActor(IsActive());
    Super::CleanupBeforeDestroy();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    CompletePhysicsJobs();
    Super::AwakeFromLoad(mode);
    const bool active = IsActive();
    // Read before CreateDynamicActor, which changes both fields. It separates a body that enters a
    // scene now from one loaded again while already there, whose colliders need no message to find
    // the actor.
    const bool hadSceneActor = m_Actor != nullptr && m_InScene;
    CreateDynamicActor(active);
    if (m_Actor == nullptr)
        return;
    PushSettings();
    if (active)
    {
        SyncFromTransform(true);
        if (!hadSceneActor)
        {
            // Colliders made before the body (or while it was inactive) move onto its actor.
            if (Transform* transform = QueryTransform())
                SendToHierarchy(*transform, kForceRecreateCollider);
            UpdateMassDistribution();
        }
    }
    // A pending target has a meaning for kinematic bodies alone, so a flag left from an earlier
    // state is dropped.
    if (!m_IsKinematic)
        m_KinematicTargetPending = false;
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    CompletePhysicsJobs();
    Super::Deactivate(operation);
    // Trigger pairs are keyed by shapes, and the actor change below destroys the shapes, so the
    // pairs have to be forgotten first.
    ForgetRigidbodyTriggerPairs(*this);
    // The state moves into a new actor that is in no scene.
    CreateDynamicActor(false);
}

// Can still return null, when there is no physics SDK object or it refuses to create an actor.
PxRigidDynamic* Rigidbody::EnsureActor()
{
    if (m_Actor == nullptr)
        CreateDynamicActor(IsActive());
    return m_Actor;
}

// Does nothing when an actor already exists on the wanted side of the scene boundary. Otherwise
// the new actor is created before the old one is given up, so a refused creation leaves the body
// with the actor it had.
void Rigidbody::CreateDynamicActor(bool inScene)
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr)
        return;
    PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform());
    if (actor == nullptr)
        return;
    actor->userData = this;
    // These are the project's defaults. When an older actor exists, its own iteration counts and
    // sleep threshold replace them further down.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        actor->setSolverIterationCounts(static_cast<uint32_t>(manager->GetDefaultSolverIterations()),
                                        static_cast<uint32_t>(manager->GetDefaultSolverVelocityIterations()));
        actor->setSleepThreshold(manager->GetSleepThreshold());
    }

    if (m_Actor != nullptr)
    {
        // Re-creation: the dynamic state survives the move in or out of the scene.
        PxRigidDynamic* old = m_Actor;
        const PxTransform pose = old->getGlobalPose();
        const PxVec3 inertia = old->getMassSpaceInertiaTensor();
        const PxTransform centerOfMass = old->getCMassLocalPose();
        const PxVec3 velocity = old->getLinearVelocity();
        const PxVec3 angularVelocity = old->getAngularVelocity();
        uint32_t positionIterations = 0, velocityIterations = 0;
        old->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = old->getSleepThreshold();
        const float maxAngularVelocity = old->getMaxAngularVelocity();
        const float maxDepenetrationVelocity = old->getMaxDepenetrationVelocity();
        // The values above must be read before this call, which frees the old actor. The colliders
        // leave it as well; if the body is entering a scene, the message sent by AwakeFromLoad
        // brings them onto the new actor.
        ReleaseDynamicActor(true);
        // Set before PushSettings and the velocity setters, since all of them write through
        // m_Actor.
        m_Actor = actor;
        m_InScene = inScene;
        actor->setGlobalPose(pose);
        // Values set by hand are carried over here. Implicit ones are left to
        // UpdateMassDistribution, which derives them from the shapes the new actor will have.
        if (!m_ImplicitTensor)
        {
            actor->setCMassLocalPose(PxTransform(actor->getCMassLocalPose().p, centerOfMass.q));
            actor->setMassSpaceInertiaTensor(inertia);
        }
        if (!m_ImplicitCenterOfMass)
            actor->setCMassLocalPose(centerOfMass);
        actor->setSolverIterationCounts(positionIterations, velocityIterations);
        actor->setSleepThreshold(sleepThreshold);
        PushSettings();
        // The velocity setters are used instead of the kit's own calls so that components along
        // frozen axes are dropped on the way.
        SetVelocity(FromKit(velocity));
        SetAngularVelocity(FromKit(angularVelocity));
        actor->setMaxAngularVelocity(maxAngularVelocity);
        actor->setMaxDepenetrationVelocity(maxDepenetrationVelocity);
    }
    else
    {
        m_Actor = actor;
        m_InScene = inScene;
        // A first actor has no shapes to derive inertia from, so it starts with one unit per axis
        // until UpdateMassDistribution finds solid shapes.
        actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        actor->setMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
        if (const PhysicsManager* manager = GetPhysicsManagerPtr())
            actor->setMaxAngularVelocity(manager->m_DefaultMaxAngularSpeed);
        // ApplyContinuousFlags reads the applied mode, so it has to be set before that call.
        m_AppliedCollisionDetection = m_CollisionDetection;
        ApplyContinuousFlags();
    }

    if (inScene && m_GameObject != nullptr)
    {
        // Joining the scene comes after pose and settings, so the scene receives a finished body.
        // If the physics scene or its kit scene is missing, the actor stays outside and m_Scene is
        // null.
        m_Scene = GetPhysicsSceneForGameObject(*m_GameObject);
        if (m_Scene != nullptr && m_Scene->kitScene != nullptr)
            m_Scene->kitScene->addActor(*m_Actor);
        else
            m_Scene = nullptr;
        SupportedMessagesDidChange(m_GameObject->GetSupportedMessages());
    }
    if (m_GameObject != nullptr)
        UpdatePhysicsTransformInterest(*m_GameObject);
}

void Rigidbody::ReleaseDynamicActor(bool reattach)
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
    {
        // Taken before any shape is destroyed, because it is read from the shapes' user data. The
        // same list serves again after the actor is gone.
        const std::vector<Collider*> colliders = CollidersOn(*m_Actor);
        for (Collider* collider : colliders)
            collider->DestroyShape();
        m_Actor->release(); // leaves its scene first
        m_Actor = nullptr;
        m_InScene = false;
        // Colliders are rebuilt after m_Actor has become null, and this body is passed along so
        // that they do not settle on it again.
        if (reattach)
            for (Collider* collider : colliders)
                collider->RecreateIgnoring(this);
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
        if (m_GameObject != nullptr)
            UpdatePhysicsTransformInterest(*m_GameObject);
    }
    m_Scene = nullptr;
}

void Rigidbody::SupportedMessagesDidChange(uint32_t supportedMessages)
{
    if (m_Actor == nullptr)
        return;
    const int32_t stay = kOnTriggerStay.GetMessageID();
    // The mask has 32 bits, so a message number outside 0 to 31 has no bit in it, and shifting by
    // such a number would be undefined.
    if (stay >= 0 && stay < 32 && (supportedMessages & (1u << stay)) != 0)
        StartTriggerStayForRigidbody(*this);
    const uint32_t bits = Collider::ContactReportBits(supportedMessages);
    for (PxShape* shape : m_Actor->shapes())
    {
        PxFilterData data = shape->getSimulationFilterData();
        // The low byte survives and everything above it is replaced by the report bits: 0x1205
        // with bits 0x300 becomes 0x305. Without the masking, a message that is no longer
        // supported would keep its bit.
        data.word0 = bits | (data.word0 & 0xFF);
        shape->setSimulationFilterData(data);
    }
}

void Rigidbody::SetMass(float mass)
{
    CompletePhysicsJobs();
    // The negated test sends NaN to kMinMass along with masses that are too small; infinity ends
    // at kMaxMass.
    m_Mass = !(mass >= kMinMass) ? kMinMass : std::min(mass, kMaxMass);
    if (m_Actor == nullptr)
        return;
    // Implicit inertia grows with the mass and has to be derived again. An inertia set by hand
    // stays as it is, so the mass alone is written.
    if (m_ImplicitTensor)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    CompletePhysicsJobs();
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    CompletePhysicsJobs();
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
    {
        // Compares with the actor's flag and not with m_UseGravity, because PushSettings passes
        // that very field. Waking the body lets one that fell asleep without gravity start to
        // fall.
        if (useGravity && (m_Actor->getActorFlags() & PxActorFlag::eDISABLE_GRAVITY) != 0)
            WakeUp();
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !useGravity);
    }
    m_UseGravity = useGravity;
}

// Translates the applied mode into the actor's two flags; the callers make sure there is an actor.
// Both flags are cleared first so that nothing of the former mode remains, then at most one is
// raised. A kinematic body in a continuous mode gets the speculative flag, since the swept kind is
// for dynamic bodies.
void Rigidbody::ApplyContinuousFlags()
{
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, false);
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, false);
    if (m_AppliedCollisionDetection == kContinuous || m_AppliedCollisionDetection == kContinuousDynamic)
        m_Actor->setRigidBodyFlag(
            m_IsKinematic ? PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD : PxRigidBodyFlag::eENABLE_CCD, true);
    else if (m_AppliedCollisionDetection == kContinuousSpeculative)
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    // The field is stored even without an actor, ready for the next one. The comparison uses the
    // actor's state, so a value that was loaded into the field still reaches the actor through
    // PushSettings.
    if (m_Actor == nullptr || m_Actor->isKinematic() == kinematic)
        return;
    CompletePhysicsJobs();
    if (kinematic && (m_CollisionDetection == kContinuous || m_CollisionDetection == kContinuousDynamic))
    {
        DebugStringToFile("Kinematic body only supports Speculative Continuous collision detection", __FILE__, __LINE__,
                          kLogModeWarning, GetInstanceID());
        // Has to come off before eKINEMATIC goes on, because the kit does not combine swept
        // collision detection with a kinematic body.
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, false);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD, true);
    }
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, kinematic);
    // A body that becomes dynamic gets its centre and inertia from its shapes again, unless both
    // were set by hand. One that becomes kinematic takes the mass alone.
    UpdateMassDistribution();
    // Read back from the actor so that the field shows the state the kit accepted.
    m_IsKinematic = m_Actor->isKinematic();
    m_KinematicTargetPending = kinematic;
    if (!m_IsKinematic)
        WakeUp();
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    CompletePhysicsJobs();
    // Finds axes that were frozen and no longer are. Going from X and Y to Y releases X and wakes
    // the body, which could not use its new freedom asleep; adding an axis does not wake it.
    if ((m_Constraints & ~constraints) != 0)
        WakeUp();
    m_Constraints = constraints;
    // With implicit inertia this computes the full tensor first and zeroes the frozen axes
    // afterwards, which is how a released rotation axis gets its inertia back.
    UpdateMassDistribution();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    CompletePhysicsJobs();
    // A kinematic body is switched to the speculative mode before the comparison below, so asking
    // again for a continuous mode warns again but changes nothing further.
    if ((mode == kContinuous || mode == kContinuousDynamic) && m_IsKinematic)
    {
        DebugStringToFile("Kinematic body only supports Speculative Continuous collision detection", __FILE__, __LINE__,
                          kLogModeWarning, GetInstanceID());
        mode = kContinuousSpeculative;
    }
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    ApplyContinuousFlags();
    for (Collider* collider : CollidersOn(*m_Actor))
        collider->SetCollisionDetectionBits(mode);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    CompletePhysicsJobs();
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    if (m_Actor == nullptr)
        return;
    for (Collider* collider : CollidersOn(*m_Actor))
        collider->SetCollisionsOffBit(!detect);
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    CompletePhysicsJobs();
    m_ImplicitTensor = false;
    if (!(inertia.x > kMinInertia && inertia.y > kMinInertia && inertia.z > kMinInertia) || !IsFinite(inertia))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Inertia tensor must be larger then zero in all coordinates.");
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    CompletePhysicsJobs();
    m_ImplicitTensor = false;
    // The rotation of the centre-of-mass frame is the direction of the inertia axes. The position
    // in the same pose is the centre of mass and is passed back unchanged.
    if (m_Actor != nullptr)
        m_Actor->setCMassLocalPose(PxTransform(m_Actor->getCMassLocalPose().p, ToKit(rotation)));
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

void Rigidbody::SetSolverIterations(int32_t iterations)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    uint32_t positions = 0, velocities = 0;
    m_Actor->getSolverIterationCounts(positions, velocities);
    // The kit takes both counts in one call, so the velocity count is read first and written back.
    // The request is held to 1 to 255: 0 becomes 1 and 300 becomes 255.
    m_Actor->setSolverIterationCounts(static_cast<uint32_t>(std::clamp(iterations, 1, 255)), velocities);
}

void Rigidbody::SetSolverVelocityIterations(int32_t iterations)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    uint32_t positions = 0, velocities = 0;
    m_Actor->getSolverIterationCounts(positions, velocities);
    m_Actor->setSolverIterationCounts(positions, static_cast<uint32_t>(std::clamp(iterations, 1, 255)));
}

int32_t Rigidbody::GetSolverIterations() const
{
    uint32_t positions = 0, velocities = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(positions, velocities);
    return static_cast<int32_t>(positions);
}

int32_t Rigidbody::GetSolverVelocityIterations() const
{
    uint32_t positions = 0, velocities = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(positions, velocities);
    return static_cast<int32_t>(velocities);
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (!std::isfinite(velocity))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rigidbody maximum angular velocity must be finite (%g)", velocity);
        return;
    }
    CompletePhysicsJobs();
    // A negative limit becomes 0. The value has no field here; it lives on the actor, and
    // CreateDynamicActor copies it when the actor is replaced.
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(std::max(velocity, 0.0f));
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxDepenetrationVelocity(float velocity)
{
    // Zero, negative values and NaN are refused, while infinity passes, unlike in
    // SetMaxAngularVelocity.
    if (std::isnan(velocity) || !(velocity > 0.0f))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rigidbody maximum depenetration velocity must be above zero (%g)",
                               velocity);
        return;
    }
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
        m_Actor->setMaxDepenetrationVelocity(velocity);
}

float Rigidbody::GetMaxDepenetrationVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxDepenetrationVelocity() : 0.0f;
}

void Rigidbody::SetKinematicTarget(const Vector3f& position, const Quaternionf& rotation)
{
    if (RefuseNonFinite(position, "kinematic target"))
        return;
    if (!IsUnitQuaternion(rotation))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    CompletePhysicsJobs();
    // Targets exist for kinematic actors inside a scene; in other states the call has no effect.
    // Position and rotation are replaced together, where MovePosition and MoveRotation keep the
    // other part.
    if (m_Actor != nullptr && m_Actor->getScene() != nullptr && m_Actor->isKinematic())
        m_Actor->setKinematicTarget(PxTransform(ToKit(position), ToKit(rotation)));
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (RefuseNonFinite(position, "position"))
        return;
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        const PxVec3 target = ToKit(position);
        MoveKinematicTargetPart(m_Actor, &target, nullptr);
        // The flag is raised when a target comes from the transform; an explicit move takes over
        // and clears it.
        m_KinematicTargetPending = false;
        return;
    }
    // A dynamic body has no target: it is placed at once and keeps its rotation.
    m_Actor->setGlobalPose(PxTransform(ToKit(position), m_Actor->getGlobalPose().q));
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (!IsFinite(center))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rigidbody center of mass must be finite (%g, %g, %g)", center.x,
                               center.y, center.z);
        return;
    }
    CompletePhysicsJobs();
    m_ImplicitCenterOfMass = false;
    if (m_Actor == nullptr)
        return;
    m_Actor->setCMassLocalPose(PxTransform(ToKit(center), m_Actor->getCMassLocalPose().q));
    // Derives the implicit inertia again. The centre just written is read there as the old one and
    // put back over the kit's own result.
    UpdateMassDistribution();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const PxTransform pose = m_Actor->getGlobalPose();
    // The local centre is turned into world axes before the position is added. A body at (1, 0,
    // 0), turned half round about y, with its centre at (0, 0, 2) gives (1, 0, -2).
    return FromKit(pose.p) + RotateVectorByQuaternion(FromKit(pose.q), GetCenterOfMass());
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

// Brings mass, centre and inertia into line with the shapes, the values set by hand and the
// constraints. A kinematic body takes the mass alone, solid shapes let the kit compute everything,
// and a body without solid shapes gets its centre at the origin and unit inertia. Shape changes,
// constraint changes and a switch of the kinematic state all need this call.
void Rigidbody::UpdateMassDistribution()
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitTensor && !m_ImplicitCenterOfMass)
        return;
    // Trigger shapes add no mass, so a body that has nothing but triggers is treated like one
    // without shapes.
    const bool anySolid =
        std::any_of(m_Actor->shapes().begin(), m_Actor->shapes().end(),
                    [](const PxShape* shape) { return (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) == 0; });
    if (anySolid)
    {
        // The kit recomputes mass, centre and inertia from the shapes; what was set explicitly is
        // put back over its result.
        const PxTransform oldCenter = m_Actor->getCMassLocalPose();
        const PxVec3 oldTensor = m_Actor->getMassSpaceInertiaTensor();
        PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass);
        const PxTransform newCenter = m_Actor->getCMassLocalPose();
        // Position and rotation of this frame belong to different settings: the position to the
        // centre of mass, the rotation to the inertia tensor. With a centre set by hand at (0, 1,
        // 0) and implicit inertia, the position stays (0, 1, 0) and the rotation comes from the
        // new result.
        const PxVec3 keptPosition = m_ImplicitCenterOfMass ? newCenter.p : oldCenter.p;
        const PxQuat keptRotation = m_ImplicitTensor ? newCenter.q : oldCenter.q;
        if (!m_ImplicitCenterOfMass || !m_ImplicitTensor)
            m_Actor->setCMassLocalPose(PxTransform(keptPosition, keptRotation));
        if (!m_ImplicitTensor)
            m_Actor->setMassSpaceInertiaTensor(oldTensor);
        // The kit's result has inertia on every axis again, so the frozen ones have to be zeroed
        // once more.
        if (m_Constraints != 0)
            ApplyConstraints();
        return;
    }
    if (m_ImplicitCenterOfMass)
        m_Actor->setCMassLocalPose(PxTransform(PxVec3(0.0f, 0.0f, 0.0f), m_Actor->getCMassLocalPose().q));
    if (m_ImplicitTensor)
    {
        m_Actor->setMass(m_Mass);
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        if (m_Constraints != 0)
            ApplyConstraints();
    }
}

// Enforces the frozen axes on the actor's present state. Position axes are held by resetting
// coordinate and velocity, rotation axes by removing inertia and spin. For a kinematic body pose
// and velocities are left alone, as its target decides where it goes.
void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr)
        return;
    const Transform* transform = QueryTransform();
    PxTransform pose = m_Actor->getGlobalPose();
    PxVec3 velocity = m_Actor->getLinearVelocity();
    if (transform != nullptr)
    {
        // The kit's centre of mass is the actor's origin.
        const Vector3f held = transform->GetPosition();
        // The transform is the reference, which removes drift: with X frozen, the transform at x 2
        // and the actor at 2.003, the pose goes back to 2 and the x velocity to 0, while y and z
        // stay.
        if ((m_Constraints & kFreezePositionX) != 0)
            pose.p.x = held.x, velocity.x = 0.0f;
        if ((m_Constraints & kFreezePositionY) != 0)
            pose.p.y = held.y, velocity.y = 0.0f;
        if ((m_Constraints & kFreezePositionZ) != 0)
            pose.p.z = held.z, velocity.z = 0.0f;
    }
    // The second argument keeps a sleeping body from being woken by this write.
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(velocity, false);

    if ((m_Constraints & kFreezeRotation) != 0)
    {
        // Rotation is frozen about the body's own axes, so the world angular velocity is turned
        // into that frame, masked there and turned back before it is written.
        const Quaternionf rotation = FromKit(pose.q);
        Vector3f local = RotateVectorByQuaternion(Inverse(rotation), FromKit(m_Actor->getAngularVelocity()));
        PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        auto freeze = [&](int32_t bit, float& inertiaComponent, float& velocityComponent)
        {
            if ((m_Constraints & bit) == 0)
                return;
            // The kit reads zero inertia as infinite, so no torque can turn the body about this
            // axis.
            if (inertiaComponent > 0.0f)
                inertiaComponent = 0.0f, changed = true;
            if (velocityComponent != 0.0f)
                velocityComponent = 0.0f, changed = true;
        };
        freeze(kFreezeRotationX, inertia.x, local.x);
        freeze(kFreezeRotationY, inertia.y, local.y);
        freeze(kFreezeRotationZ, inertia.z, local.z);
        // When the axes are already frozen and still, nothing is written. That matters because the
        // angular velocity call below is allowed to wake the body.
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(ToKit(RotateVectorByQuaternion(rotation, local)), true);
        }
    }
    if (!m_IsKinematic)
    {
        // Moves the body without waking it.
        const bool sleeping = m_Actor->isSleeping();
        // The sleeping state is read before this call, since setting the pose wakes a dynamic
        // body.
        m_Actor->setGlobalPose(pose);
        if (sleeping)
            m_Actor->putToSleep();
    }
}

void Rigidbody::SetInterpolation(uint8_t interpolation)
{
    // A change of mode starts with an empty state, so poses recorded for the former mode are not
    // used by the new one. Setting the same mode again keeps the state.
    if (interpolation != m_Interpolate)
        m_InterpolationState = InterpolationState();
    m_Interpolate = interpolation;
}

// Relies on the three freeze flags being neighbouring bits in the order x, y, z. Starting from
// kFreezePositionX, a shift by one tests Y and a shift by two tests Z; the rotation flags are used
// the same way.
Vector3f Rigidbody::MaskFrozen(const Vector3f& vector, int32_t firstBit) const
{
    return Vector3f((m_Constraints & firstBit) != 0 ? 0.0f : vector.x,
                    (m_Constraints & (firstBit << 1)) != 0 ? 0.0f : vector.y,
                    (m_Constraints & (firstBit << 2)) != 0 ? 0.0f : vector.z);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Returns true when the value was refused, so callers can leave at once; `what` names the value in
// the log.
bool Rigidbody::RefuseNonFinite(const Vector3f& value, const char* what) const
{
    if (IsFinite(value))
        return false;
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rigidbody %s must be finite (%g, %g, %g)", what, value.x, value.y,
                           value.z);
    return true;
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (RefuseNonFinite(velocity, "velocity"))
        return;
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(MaskFrozen(velocity, kFreezePositionX)));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (RefuseNonFinite(velocity, "angular velocity"))
        return;
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(MaskFrozen(velocity, kFreezeRotationX)));
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (RefuseNonFinite(force, "force"))
        return;
    // Tested before waiting for physics work, so a zero force costs no wait and does not wake a
    // sleeping body. The kit takes forces for actors in a scene.
    if (m_Actor == nullptr || m_Actor->getScene() == nullptr || force == Vector3f(0.0f, 0.0f, 0.0f))
        return;
    CompletePhysicsJobs();
    if (m_IsKinematic)
        return;
    switch (mode)
    {
        case kImpulse: m_Actor->addForce(ToKit(force), PxForceMode::eIMPULSE); break;
        // The mass is multiplied in so that the result does not depend on it. A velocity change of
        // 3 on a mass of 2 is sent as an impulse of 6, which the kit divides by 2 to give 3 again;
        // acceleration works likewise as a force.
        case kVelocityChange: m_Actor->addForce(ToKit(force * m_Mass), PxForceMode::eIMPULSE); break;
        case kAcceleration: m_Actor->addForce(ToKit(force * m_Mass), PxForceMode::eFORCE); break;
        default: m_Actor->addForce(ToKit(force), PxForceMode::eFORCE); break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode)
{
    if (RefuseNonFinite(force, "force") || RefuseNonFinite(position, "force position"))
        return;
    if (m_Actor == nullptr || m_Actor->getScene() == nullptr || force == Vector3f(0.0f, 0.0f, 0.0f))
        return;
    CompletePhysicsJobs();
    // The turning effect depends on where the point lies relative to the centre of mass, so
    // pending transform edits must reach the actor first. AddForce has no such point and skips
    // this.
    SyncTransformsIfAutoSync();
    if (m_IsKinematic)
        return;
    const PxVec3 point = ToKit(position);
    switch (mode)
    {
        case kImpulse: m_Actor->addForceAtPos(ToKit(force), point, PxForceMode::eIMPULSE); break;
        case kVelocityChange: m_Actor->addForceAtPos(ToKit(force * m_Mass), point, PxForceMode::eIMPULSE); break;
        case kAcceleration: m_Actor->addForceAtPos(ToKit(force * m_Mass), point, PxForceMode::eFORCE); break;
        default: m_Actor->addForceAtPos(ToKit(force), point, PxForceMode::eFORCE); break;
    }
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        const PxQuat target = ToKit(rotation);
        MoveKinematicTargetPart(m_Actor, nullptr, &target);
        m_KinematicTargetPending = false;
        return;
    }
    m_Actor->setGlobalPose(PxTransform(m_Actor->getGlobalPose().p, ToKit(rotation)));
}

Vector3f Rigidbody::GetPosition() const
{
    // Transform edits not yet pushed to the kit would give a stale pose.
    SyncTransformsIfAutoSync();
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    SyncTransformsIfAutoSync();
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

// `apply` decides whether the actor itself is placed, and `pending` becomes the pending flag of a
// kinematic target. SyncTransforms passes false for `apply` when animation moves a kinematic body,
// which leaves just the target.
void Rigidbody::SetPosition(const Vector3f& position, bool apply, bool pending)
{
    if (!IsFinite(position))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rigidbody position must be finite (%g, %g, %g)", position.x,
                               position.y, position.z);
        return;
    }
    PlacePart(&position, nullptr, apply, pending);
}

void Rigidbody::SetRotation(const Quaternionf& rotation, bool apply, bool pending)
{
    if (!IsUnitQuaternion(rotation))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rotation quaternions must be unit length.");
        return;
    }
    PlacePart(nullptr, &rotation, apply, pending);
}

// Places one part of the pose; SetPosition and SetRotation each pass one pointer and leave the
// other null. A kinematic body in a scene gets a new target. In other cases the interpolation
// state is reset, so the body is not drawn gliding from its old place.
void Rigidbody::PlacePart(const Vector3f* position, const Quaternionf* rotation, bool apply, bool pending)
{
    CompletePhysicsJobs();
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    if (m_IsKinematic && m_Actor->getScene() != nullptr)
    {
        // The part not given stays as the current target has it (the actor's, without one).
        PxTransform target = pose;
        m_Actor->getKinematicTarget(target);
        target.p = position != nullptr ? ToKit(*position) : target.p;
        target.q = rotation != nullptr ? ToKit(*rotation) : target.q;
        m_Actor->setKinematicTarget(target);
        m_KinematicTargetPending = pending;
    }
    else
        m_InterpolationState.reset = true;
    // Pose and target keep their missing parts from different sources. With the actor at x 0 and a
    // target at x 5, a new rotation is requested at 5 as the target, while the actor, if `apply`
    // is set, turns at 0.
    pose.p = position != nullptr ? ToKit(*position) : pose.p;
    pose.q = rotation != nullptr ? ToKit(*rotation) : pose.q;
    if (apply)
        m_Actor->setGlobalPose(pose);
}

// Takes position and rotation from the transform together. A kinematic body receives them as its
// target, and with `teleport` the actor is placed there as well; without it the body travels
// during the next step.
void Rigidbody::SyncFromTransform(bool teleport)
{
    CompletePhysicsJobs();
    const Transform* transform = QueryTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const PxTransform pose(ToKit(position), ToKit(rotation));
    const PxTransform actorPose = m_Actor->getGlobalPose();
    if (m_IsKinematic)
    {
        PxTransform target = actorPose;
        m_Actor->getKinematicTarget(target);
        // Compared with the pending target and not with the actor's pose, so a transform that
        // already agrees with the target causes no write.
        if (m_Actor->getScene() != nullptr && !SameKitPose(pose, target))
            m_Actor->setKinematicTarget(pose);
        m_KinematicTargetPending = true;
    }
    else
        m_InterpolationState.reset = true;
    // Writing an equal pose is avoided because it would wake a sleeping dynamic body for nothing.
    if (teleport && !SameKitPose(pose, actorPose))
        m_Actor->setGlobalPose(pose);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    // The kit accepts waking for dynamic actors in a scene, so kinematic ones and those outside
    // are passed over. Internal callers can therefore call this without testing first.
    if (m_Actor != nullptr && !m_Actor->isKinematic() && m_Actor->getScene() != nullptr && m_Actor->isSleeping())
        m_Actor->wakeUp();
}

void Rigidbody::Sleep()
{
    CompletePhysicsJobs();
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    // None of the values below is an object reference, so a pass that remaps references has
    // nothing to do here.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_Drag, "m_Drag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_UseGravity, "m_UseGravity");
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        // The one-byte values above can leave the stream off a four-byte boundary; this brings the
        // following integer back onto it. Moving it would change the stored layout.
        transfer.Align();
        // Data read through its type tree can have an older layout, so the version test is
        // compiled for that case and other formats read the current layout directly.
        if constexpr (settings_transfer::kIsTypeTreeRead<TransferFunction>)
        {
            // Before the constraints there was only a switch for all three rotations; bodies
            // stored without it had their rotations frozen.
            if (transfer.IsOldVersion(1))
            {
                bool freezeRotation = true;
                transfer.TransferIfStored(freezeRotation, "m_FreezeRotation", false);
                m_Constraints = freezeRotation ? kFreezeRotation : 0;
            }
            else
                transfer.Transfer(m_Constraints, "m_Constraints", 0x00C00001);
        }
        else
            transfer.Transfer(m_Constraints, "m_Constraints", 0x00C00001);
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x00800000);
    }
}

IMPLEMENT_OBJECT_CLASS_FULL(Rigidbody, kClassIDRigidbody, kTypeIsSealed, "", nullptr, nullptr, nullptr, nullptr, 0)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
