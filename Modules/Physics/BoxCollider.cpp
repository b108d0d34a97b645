/*
 * Keeps a box collider's centre and size and turns the size, together with the object's world
 * scale, into the half extents of a PhysX box. Changes to the size wait for running physics jobs,
 * store the value and then call ScaleChanged. Loading does the same for a shape that already
 * exists.
 */
#include "Modules/Physics/BoxCollider.h"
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
constexpr float kMinHalfExtent = 1.1920929e-7f; // 2^-23
constexpr int16_t kStoredVersion = 2;
constexpr uint32_t kMetaVectorNode = 0x200000;

const char kNegativeScaleWarning[] =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
    "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
    "convex MeshCollider.";
const char kStaticBatchWarning[] =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes "
    "cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in the Editor "
    "or avoid setting the GameObject to Static.";

// Not finite (NaN or infinite) yields the smallest half extent: the kit never gets a box it
// cannot hold.
float ClampHalfExtent(float value)
{
    // The finite test is needed for infinity, which would pass the comparison; NaN fails both.
    // Zero also becomes 2^-23, since PhysX box geometry needs positive extents.
    return std::isfinite(value) && value > kMinHalfExtent ? value : kMinHalfExtent;
}
} // namespace

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Size(1.0f, 1.0f, 1.0f) {}

BoxCollider::~BoxCollider() = default;

// Physics jobs finish first, as they may still be using the collider; then its two warnings are
// withdrawn, and the base class cleans up last.
void BoxCollider::CleanupBeforeDestroy()
{
    CompletePhysicsJobs();
    m_NegativeScaleWarning.Unlink();
    m_StaticBatchWarning.Unlink();
    Super::CleanupBeforeDestroy();
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    CompletePhysicsJobs();
    // A collider without a shape has nothing to refresh here.
    if (m_Shape != nullptr)
    {
        ScaleChanged();
        UpdateShapePose(true);
    }
    Super::AwakeFromLoad(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::FitToRendererBounds()
{
    CompletePhysicsJobs();
    GameObject* gameObject = GetGameObjectPtr();
    Vector3f center;
    Vector3f extents;
    if (gameObject != nullptr && GetRendererLocalBounds(*gameObject, center, extents))
    {
        // The bounds come as half sizes: extents of (1, 2, 3) give a size of (2, 4, 6).
        SetSize(extents * 2.0f);
        SetCenter(center);
        // Withdraws the warning of an earlier fit, so repeated calls don't pile up and a renderer
        // that is no longer batched loses it.
        m_StaticBatchWarning.Unlink();
        const Renderer* renderer = gameObject->QueryComponent<Renderer>();
        if (renderer != nullptr && m_Shape != nullptr && IsStaticBatched(*renderer))
            m_StaticBatchWarning.Post(kStaticBatchWarning, GetInstanceID());
        return;
    }
    // Without a game object or renderer bounds, the box goes back to a unit cube at the origin.
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// The sign is tested on the product of scale and size. Scale -1 with size 2 gives -1, which warns
// and yields 1, while scale -1 with size -2 gives +1 and no warning. The old warning is withdrawn
// on each call, so it lasts only while the cause does.
Vector3f BoxCollider::ComputeHalfExtents()
{
    const Vector3f scale = GetWorldScale();
    const Vector3f signedHalf(scale.x * m_Size.x * 0.5f, scale.y * m_Size.y * 0.5f, scale.z * m_Size.z * 0.5f);
    m_NegativeScaleWarning.Unlink();
    if (m_Shape != nullptr && (signedHalf.x < 0.0f || signedHalf.y < 0.0f || signedHalf.z < 0.0f))
        m_NegativeScaleWarning.Post(kNegativeScaleWarning, GetInstanceID());
    return Vector3f(ClampHalfExtent(std::fabs(signedHalf.x)), ClampHalfExtent(std::fabs(signedHalf.y)),
                    ClampHalfExtent(std::fabs(signedHalf.z)));
}

physx::PxGeometryHolder BoxCollider::ComputeGeometry()
{
    const Vector3f half = ComputeHalfExtents();
    return physx::PxGeometryHolder(physx::PxBoxGeometry(physx::PxVec3(half.x, half.y, half.z)));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // A rejected size leaves the previous one in place and touches neither jobs nor shape.
    if (!IsFinite(size))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "BoxCollider size must be finite (%g, %g, %g)", size.x, size.y, size.z);
        return;
    }
    CompletePhysicsJobs();
    m_Size = size;
    ScaleChanged();
}

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    // Remapping passes stop after the base class, since the two vectors hold no object references.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else if constexpr (settings_transfer::kIsTypeTreeRead<TransferFunction>)
    {
        // Older files keep half sizes under another name.
        transfer.SetVersion(kStoredVersion);
        if (!transfer.IsCurrentVersion())
        {
            // Starts from the current half size, so if the read leaves it untouched, doubling
            // restores m_Size. A stored (0.5, 1, 2) becomes a size of (1, 2, 4).
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents", kMetaVectorNode);
            m_Size = extents * 2.0f;
        }
        else
            transfer.Transfer(m_Size, "m_Size", kMetaVectorNode);
        transfer.Transfer(m_Center, "m_Center", kMetaVectorNode);
    }
    else
    {
        transfer.Transfer(m_Size, "m_Size", kMetaVectorNode);
        transfer.Transfer(m_Center, "m_Center", kMetaVectorNode);
    }
}

IMPLEMENT_OBJECT_CLASS_FULL(BoxCollider, kClassIDBoxCollider, kTypeIsSealed, "", nullptr, nullptr, nullptr, nullptr, 0)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
