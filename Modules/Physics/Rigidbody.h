#pragma once
// Rigidbody: makes the colliders of its game object, and of the children that have no nearer
// body, move under the simulation. It owns one dynamic kit actor; its stored settings (mass,
// drag, gravity, kinematic state, constraints, collision detection, interpolation) reach the
// kit as soon as they change. While the game object is inactive the actor sits in no scene and
// keeps its velocities and settings.
//
//   Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*go, "Rigidbody"));
//   body->SetConstraints(Rigidbody::kFreezeRotation);
//   body->AddForce(Vector3f(0.0f, 10.0f, 0.0f), Rigidbody::kImpulse);
//
// Every operation that writes the kit first completes the physics manager's job fences.
// Main thread only.
#include <cstdint>
#include "Runtime/GameCode/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxRigidDynamic;
}

struct PhysicsScene;

class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)

    enum Constraints : int32_t
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = 14,
        kFreezeRotation = 112,
    };
    enum ForceMode : int32_t
    {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kAcceleration = 5,
    };
    enum CollisionDetectionMode : int32_t
    {
        kDiscrete = 0,
        kContinuous = 1,
        kContinuousDynamic = 2,
        kContinuousSpeculative = 3,
    };
    static constexpr float kMinMass = 1e-7f;
    static constexpr float kMaxMass = 1e9f;

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    // Object operations.
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // Component operations.
    void SupportedMessagesDidChange(uint32_t supportedMessages) override;
    void Deactivate(DeactivateOperation operation) override;

    // Stored settings.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    void SetInterpolation(uint8_t interpolation);
    uint8_t GetInterpolation() const { return m_Interpolate; }

    // The pose at the start of the last step, which interpolation blends from; reset means the
    // body was placed from outside the simulation and is not smoothed until the next step.
    struct InterpolationState
    {
        Vector3f previousPosition{0.0f, 0.0f, 0.0f};
        Quaternionf previousRotation{0.0f, 0.0f, 0.0f, 1.0f};
        bool reset = true;
    };
    InterpolationState& GetInterpolationState() { return m_InterpolationState; }

    // Mass distribution. An explicit tensor stops the kit from deriving it from the shapes; every
    // component must be above 2^-23 (otherwise logged and the kit keeps its tensor).
    void SetInertiaTensor(const Vector3f& inertia);
    Vector3f GetInertiaTensor() const;
    // The centre of mass in the body's own frame. Automatic (the body's origin) until it is set;
    // an explicit one survives activation changes and collider changes. Non-finite points are
    // refused (logged).
    void SetCenterOfMass(const Vector3f& center);
    // The rotation of the inertia tensor's frame (the centre-of-mass frame); setting it stops
    // the kit from deriving the tensor. Not a finite unit quaternion: refused (logged).
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    // Solver counts of this body, clamped to 1..255; each setter keeps the other count.
    void SetSolverIterations(int32_t iterations);
    void SetSolverVelocityIterations(int32_t iterations);
    int32_t GetSolverIterations() const;
    int32_t GetSolverVelocityIterations() const;
    // Limits kept by the kit actor and carried over when it is made again. Non-finite angular
    // limits and depenetration limits not above zero are refused (logged).
    void SetMaxAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxDepenetrationVelocity(float velocity);
    float GetMaxDepenetrationVelocity() const;
    Vector3f GetCenterOfMass() const;
    Vector3f GetWorldCenterOfMass() const;
    // Recomputes mass and inertia from the colliders' simulation shapes, then the constraints.
    void UpdateMassDistribution();
    // Locks the frozen axes: frozen positions stay where the transform is, frozen rotations get a
    // zero inertia component (a zero inverse inertia) and no angular velocity about that axis.
    void ApplyConstraints();

    // Motion.
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    // Frozen axes are zeroed first; the body wakes. Non-finite vectors (here and for forces) are
    // refused (logged) and never reach the kit.
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    // Nothing outside a scene, on a kinematic body, or for a zero vector.
    void AddForce(const Vector3f& force, int32_t mode);
    // The same at a world point: off the centre of mass it also turns the body.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int32_t mode);
    // The actor's pose, after pending transform edits when automatic synchronisation is on.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // Non-finite positions and rotations that are not finite unit quaternions are refused
    // (logged). A kinematic body takes the pose as its target; apply also moves the actor now.
    // Pending marks a kinematic target taken from the transform (the step then re-syncs the body
    // from its transform instead of writing the actor's pose back).
    void SetPosition(const Vector3f& position, bool apply = true, bool pending = false);
    void SetRotation(const Quaternionf& rotation, bool apply = true, bool pending = false);
    // Turns the body to the rotation by the next step: a kinematic body's target, otherwise the
    // actor at once (woken). Rotations that are not finite unit quaternions are refused (logged).
    void MoveRotation(const Quaternionf& rotation);
    // Moves the body to the position by the next step: a kinematic body's target (it sweeps
    // there, pushing what it meets), otherwise the actor at once. Non-finite: refused (logged).
    void MovePosition(const Vector3f& position);
    // A kinematic body in a scene reaches the pose by the next step; otherwise nothing.
    void SetKinematicTarget(const Vector3f& position, const Quaternionf& rotation);
    // The transform's pose to the body: a kinematic body's target, or (teleport) the actor pose.
    void SyncFromTransform(bool teleport);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // The kit actor, made when missing (in its scene when the game object is active).
    physx::PxRigidDynamic* EnsureActor();
    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    PhysicsScene* GetPhysicsScene() const { return m_Scene; }
    bool IsKinematicTargetPending() const { return m_KinematicTargetPending; }
    void ClearKinematicTargetPending() { m_KinematicTargetPending = false; }

private:
    // Makes a new actor (in its scene or in none), carrying the old one's dynamic state over.
    void CreateDynamicActor(bool inScene);
    // Releases the actor; with reattach, the colliders it carried find another home.
    void ReleaseDynamicActor(bool reattach);
    void ApplyContinuousFlags();
    void PushSettings();
    // Places the given parts of the pose: a kinematic body's target, and with apply the actor.
    void PlacePart(const Vector3f* position, const Quaternionf* rotation, bool apply, bool pending);
    Vector3f MaskFrozen(const Vector3f& vector, int32_t firstBit) const;
    // True (logged) when a component is infinite or NaN.
    bool RefuseNonFinite(const Vector3f& value, const char* what) const;

    physx::PxRigidDynamic* m_Actor;
    PhysicsScene* m_Scene;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    int32_t m_Constraints;
    int32_t m_CollisionDetection;
    int32_t m_AppliedCollisionDetection;
    bool m_InScene;
    bool m_ImplicitTensor;
    bool m_ImplicitCenterOfMass;
    bool m_UseGravity;
    bool m_IsKinematic;
    bool m_DetectCollisions;
    bool m_AppliedDetectCollisions;
    bool m_KinematicTargetPending;
    uint8_t m_Interpolate;
    InterpolationState m_InterpolationState;
};
