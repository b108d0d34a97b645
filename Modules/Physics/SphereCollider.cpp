/*
 * Turns a radius and the world scale into the kit's sphere geometry, and fits, resets and stores
 * the collider's fields. ComputeRadius does the arithmetic and ComputeGeometry wraps its result;
 * SetRadius and AwakeFromLoad call ScaleChanged to bring a changed radius to the shape.
 */
#include "Modules/Physics/SphereCollider.h"
#include <algorithm>
#include <cmath>
#include "Modules/Physics/PhysicsManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
constexpr float kMinRadius = 0.00001f;
constexpr int16_t kStoredVersion = 2;
constexpr uint32_t kMetaVectorNode = 0x200000;
} // namespace

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Radius(0.5f) {}

SphereCollider::~SphereCollider() = default;

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly, past the setters, so a shape that already exists is
    // brought up to date here: first its size, then its pose, since the centre may have changed
    // too.
    if (m_Shape != nullptr)
    {
        ScaleChanged();
        UpdateShapePose(true);
    }
    Super::AwakeFromLoad(mode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::FitToRendererBounds()
{
    ResetColliderFields();
    GameObject* gameObject = GetGameObjectPtr();
    Vector3f center;
    Vector3f extents;
    if (gameObject != nullptr && GetRendererLocalBounds(*gameObject, center, extents))
    {
        // Extents are half sizes, so the largest one is already a radius: (0.5, 1, 2) gives 2.
        SetRadius(std::max({extents.x, extents.y, extents.z}));
        SetCenter(center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

float SphereCollider::ComputeRadius() const
{
    const Vector3f scale = GetWorldScale();
    // NaN and infinity give the smallest sphere, as a zero radius does.
    if (!IsFinite(scale))
        return kMinRadius;
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    // The outer fabs takes care of a negative radius: -2 at unit scale gives 2. Radius 1 under
    // scale (1, 3, -2) gives 3.
    const float radius = std::fabs(m_Radius * largest);
    // Tested again because two finite factors can still overflow to infinity.
    return std::isfinite(radius) && radius > kMinRadius ? radius : kMinRadius;
}

physx::PxGeometryHolder SphereCollider::ComputeGeometry()
{
    return physx::PxGeometryHolder(physx::PxSphereGeometry(ComputeRadius()));
}

void SphereCollider::SetRadius(float radius)
{
    if (!std::isfinite(radius))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "SphereCollider radius must be finite (%g)", radius);
        return;
    }
    // Jobs are completed before the field is written, so none is running while it changes.
    CompletePhysicsJobs();
    m_Radius = radius;
    ScaleChanged();
}

// The base class goes first and the version precedes the fields. A remapping transfer skips both
// fields, as neither refers to an object.
template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Center, "m_Center", kMetaVectorNode);
    }
}

IMPLEMENT_OBJECT_CLASS_FULL(SphereCollider, kClassIDSphereCollider, kTypeIsSealed, "", nullptr, nullptr, nullptr,
                            nullptr, 0)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
