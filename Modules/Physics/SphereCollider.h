#pragma once
// A sphere collider: m_Radius around m_Center in the game object's space. Under a non-uniform
// world scale the largest absolute axis rules (a sphere never becomes an ellipsoid); the kit's
// radius is at least 0.00001.
//
//   sphere->SetRadius(2.0f);
//
// Main thread only.
#include "Modules/Physics/Collider.h"
#include "Platform/PhysicsKit/PxGeometry.h"

class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)

    SphereCollider(MemLabelId label, ObjectCreationMode mode);
    ~SphereCollider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Radius (the largest extent) and centre from the renderer's local bounds; radius 0.5 at the
    // origin without them. Clears the trigger flag first.
    void FitToRendererBounds() override;

    // A non-finite value is refused (logged); the shape follows at once.
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    // The kit's radius for the current radius and world scale.
    float ComputeRadius() const;

protected:
    physx::PxGeometryHolder ComputeGeometry() override;

private:
    float m_Radius;
};
