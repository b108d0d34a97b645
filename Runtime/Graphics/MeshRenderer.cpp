/*
 * Derives a mesh renderer's bounds from the mesh of the filter on the same game object, and ties
 * the renderer type to the default renderer updates for as long as the class is registered. World
 * bounds build on the local ones and fall back to the base class when there is no mesh or no
 * transform.
 */
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include <cmath>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererMesh, label, mode) {}

MeshRenderer::~MeshRenderer() = default;

// Asks the filter directly and does not go through m_MeshID. When it returns false, outBounds is
// left untouched.
bool MeshRenderer::GetLocalBounds(AABB& outBounds) const
{
    const MeshFilter* filter = QueryComponent<MeshFilter>();
    const Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return false;
    outBounds = mesh->GetBounds();
    return true;
}

AABB MeshRenderer::GetWorldBounds() const
{
    AABB local;
    const Transform* transform = QueryComponent<Transform>();
    if (!GetLocalBounds(local) || transform == nullptr)
        return Super::GetWorldBounds();
    // The local box through the world matrix: the centre moves, the extent grows by the absolute
    // values of the basis.
    const Matrix4x4f world = transform->GetLocalToWorldMatrix();
    // Each world axis sums what the three local extents add to it; the absolute values keep a
    // negative basis entry from shrinking the box. Turned 90 degrees about z, the extent (1, 2, 3)
    // becomes (2, 1, 3).
    Vector3f extent(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; ++row)
    {
        const float value = std::fabs(world.Get(row, 0)) * local.m_Extent.x +
                            std::fabs(world.Get(row, 1)) * local.m_Extent.y +
                            std::fabs(world.Get(row, 2)) * local.m_Extent.z;
        (row == 0 ? extent.x : row == 1 ? extent.y : extent.z) = value;
    }
    return AABB(world.MultiplyPoint3(local.m_Center), extent);
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 0x1);
}

namespace
{
void InitializeMeshRendererClass()
{
    RegisterDefaultRendererUpdates(kRendererMesh);
}

// The update manager may already be gone at cleanup, so its existence is checked before it is
// used.
void CleanupMeshRendererClass()
{
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererMesh);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MeshRenderer, kClassIDMeshRenderer, kTypeNoFlags, &InitializeMeshRendererClass,
                                      nullptr, &CleanupMeshRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
