#pragma once
// Collider: the component that gives a game object one collision shape in its physics scene.
// The shape sits on a static actor of the collider's own while no rigid body carries it; its
// filter data tell the pair filter and the queries the game object's layer, the contact reports
// its components ask for, and the collider that owns it:
//   simulation word 0: bits 0-7 the layer, above them the requested pair flags shifted by 8;
//   words 1 and 3: the low and high halves of the collider's address;
//   word 2: actor kind and the body's detection bits (see PhysicsPairFilter.h).
// The concrete kinds (BoxCollider, SphereCollider) supply the geometry and the shape's pose.
//
//   BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*go, "BoxCollider"));
//   box->SetEnabled(false);   // the shape goes; enabling builds a fresh one
//
// Every operation that touches kit objects first completes the physics manager's job fences.
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxGeometry;
class PxGeometryHolder;
class PxMaterial;
class PxShape;
struct PxTransform;
} // namespace physx

struct PhysicsScene;
struct RaycastHit;
class Rigidbody;
class Transform;

class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component)

    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    // Object operations.
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // After Reset: the kind fits itself to the game object's renderer bounds.
    void ResetFromContext() override;
    virtual void FitToRendererBounds() {}

    // Component operations.
    void SupportedMessagesDidChange(uint32_t supportedMessages) override;
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetMaterial(int32_t materialInstanceID);
    int32_t GetMaterial() const { return m_Material; }

    // The position-or-rotation and scale changes the physics step applies in one batch.
    void TransformChanged(bool positionOrRotationChanged, bool scaleChanged, bool forceMassUpdate);
    // Rebuilds the shape's geometry under the current world scale.
    void ScaleChanged();
    // Moves the shape to the game object's current pose.
    virtual void UpdateShapePose(bool forceMassUpdate);
    // Destroys any shape and builds one from the current fields, on the actor of the nearest
    // body up the hierarchy (the ignored one left out) or on a static actor of its own.
    void CreateShape(Rigidbody* ignoredBody = nullptr);
    // After re-parenting: when the nearest body is not the one carrying the shape, the shape is
    // rebuilt where it belongs now (true).
    bool HierarchyChanged();
    // A body giving up its actor: the shape moves to another body or a static actor.
    void RecreateIgnoring(Rigidbody* body);
    // The body whose actor carries the shape; null on a static actor or without a shape.
    Rigidbody* GetAttachedRigidbody() const;
    // The nearest body with an active game object: on this game object, then up the parents.
    Rigidbody* FindAttachedBody(const Rigidbody* ignored) const;
    // The body's continuous-detection mode and detect-collisions switch in filter word 2.
    void SetCollisionDetectionBits(int32_t mode);
    void SetCollisionsOffBit(bool off);
    void DestroyShape();
    void RecreateShape();
    // A shape when the game object is active and the collider enabled, none otherwise.
    void CreateShapeIfNeeded();
    // Re-reads the game object's layer into both filter data sets ("OnLayersChanged").
    void LayersChanged();

    // This collider's shape alone against the ray (unit direction; infinity as the largest
    // float): true with the hit when it is met at a distance above 0. Layers and triggers play
    // no part; no shape, no hit.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit);

    // Symmetric: both colliders ignore each other; the kit filters their pairs again.
    void IgnoreCollision(Collider& other, bool ignore);
    // Binary search; safe on the kit's step threads while no collider changes.
    bool IsIgnoring(const Collider& other) const;

    physx::PxShape* GetShape() const { return m_Shape; }
    PhysicsScene* GetPhysicsScene() const { return m_PhysicsScene; }

    // The contact-report part of filter word 0 for a game object's supported-message mask.
    static uint32_t ContactReportBits(uint32_t supportedMessages);
    // The centre point in the game object's space (scaled with it), and in the world.
    // Non-finite centres are refused (logged); the shape follows at once.
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f GetWorldCenter() const;

    // The world box around the shape (after pending transform edits when automatic
    // synchronisation is on); a zero-size box at the transform's position without a shape.
    AABB GetWorldBounds() const;
    // The same box with the shape placed at the transform's world pose, centred on the
    // collider's centre point there; no transform edits are pushed first.
    AABB GetBoundsAtTransform(const Transform& transform) const;

protected:
    bool WantsShape() const { return m_GameObject != nullptr && IsActive() && GetEnabled(); }
    // The common creation path: a static actor of the collider's own with one shape of the
    // geometry on it, added to the game object's physics scene. False (logged) when the kit
    // refuses.
    bool CreateShapeWithGeometry(const physx::PxGeometry& geometry, Rigidbody* ignoredBody);
    void UpdateBodyMassProperties();
    // The collider's pose in its body's space; false (logged) when not finite.
    bool ComputeRelativePose(const Rigidbody& body, physx::PxTransform& pose) const;
    // The kind's kit geometry for its fields and the current world scale.
    virtual physx::PxGeometryHolder ComputeGeometry() = 0;
    Vector3f GetWorldScale() const;
    // The static actor's pose: the game object's world rotation at the centre's world position.
    void UpdateStaticActorPose();
    void ResetColliderFields() { m_IsTrigger = false; }
    physx::PxMaterial* ResolveMaterial() const;
    void RefreshFiltering();
    Transform* GetTransformPtr() const;

    physx::PxShape* m_Shape;
    Vector3f m_Center;

private:
    void ApplyFlags(physx::PxShape& shape) const;

    PhysicsScene* m_PhysicsScene;
    int32_t m_Material;
    dynamic_array<Collider*> m_IgnoreSet;
    float m_ContactOffset;
    bool m_IsTrigger;
    bool m_Enabled;
};
