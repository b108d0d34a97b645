#pragma once
// A box collider: a box of m_Size (full edge lengths in the game object's space) around
// m_Center. The kit gets half extents under the game object's world scale, made positive and at
// least 2^-23 on every axis; a negative scale or size queues a warning for the next step.
//
//   box->SetSize(Vector3f(2.0f, 1.0f, 1.0f));
//   box->SetCenter(Vector3f(0.0f, 0.5f, 0.0f));
//
// Main thread only.
#include "Modules/Physics/Collider.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Modules/Physics/PhysicsDeferredWarning.h"

class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)

    BoxCollider(MemLabelId label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Size and centre from the renderer's local bounds (a unit box at the origin without them).
    void FitToRendererBounds() override;

    // A non-finite value is refused (logged); the shape follows at once.
    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    // The kit's half extents for the current size and world scale. With a shape, a negative
    // signed extent queues the negative-scale warning; otherwise any queued one is dropped.
    Vector3f ComputeHalfExtents();
    bool IsNegativeScaleWarningPosted() const { return m_NegativeScaleWarning.IsPosted(); }
    bool IsStaticBatchWarningPosted() const { return m_StaticBatchWarning.IsPosted(); }

protected:
    physx::PxGeometryHolder ComputeGeometry() override;

private:
    Vector3f m_Size;
    PhysicsDeferredWarning m_NegativeScaleWarning;
    PhysicsDeferredWarning m_StaticBatchWarning;
};
