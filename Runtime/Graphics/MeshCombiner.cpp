/*
 * Gathers the geometry of several mesh instances in temporary arrays, then writes it to the target
 * mesh in one go. The loop over the instances appends to shared position, normal, colour and
 * texture coordinate arrays, while three flags track whether the optional ones are still complete.
 * Indices are collected per resulting sub-mesh and shifted to the combined vertices. The target
 * then gets its vertices first, its index format and sub-mesh count next, its indices after that
 * and its bounds last.
 */
#include "Runtime/Graphics/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Logging/LogAssert.h"

void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc);
    dynamic_array<dynamic_array<uint32_t>> subMeshes(kMemTempAlloc);
    // Each flag falls for good at the first instance with vertices that lacks the channel. The
    // matching array then stops growing and ends up shorter than positions, but the same flag
    // keeps it from being handed to the target.
    bool allNormals = true;
    bool allColors = true;
    bool allUV = true;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        const Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            TEVRA_LOG_WARNING("Combine mesh instance %d is null.", static_cast<int>(i));
            continue;
        }
        if (!mesh->GetIsReadable())
        {
            TEVRA_LOG_ERROR_OBJECT(mesh->GetInstanceID(), "Cannot combine mesh that does not allow access: %s",
                                   mesh->GetName());
            continue;
        }
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            TEVRA_LOG_WARNING("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName());
            continue;
        }
        // Vertices gathered so far, which is where this instance's own begin. With 24 vertices
        // taken before it, its index 5 is stored as 29.
        const uint32_t base = static_cast<uint32_t>(positions.size());
        const int count = static_cast<int>(mesh->GetVertexCount());
        // Leaving before the flags are touched keeps an empty mesh from costing the others their
        // normals. It adds no sub-mesh either.
        if (count == 0)
            continue;
        allNormals = allNormals && mesh->HasChannel(kShaderChannelNormal);
        allColors = allColors && mesh->HasChannel(kShaderChannelColor);
        allUV = allUV && mesh->HasChannel(kShaderChannelTexCoord0);
        dynamic_array<Vector3f> meshPositions(static_cast<size_t>(count), kMemTempAlloc);
        dynamic_array<Vector3f> meshNormals(kMemTempAlloc);
        dynamic_array<ColorRGBAf> meshColors(kMemTempAlloc);
        dynamic_array<Vector2f> meshUV(kMemTempAlloc);
        // The whole mesh's vertices are taken, whichever sub-mesh is asked for, so adding base is
        // all its indices need. Two instances of one mesh bring its vertices twice.
        mesh->GetVertices(meshPositions.data());
        if (allNormals)
        {
            meshNormals.resize_uninitialized(static_cast<size_t>(count));
            mesh->GetNormals(meshNormals.data());
        }
        if (allColors)
        {
            meshColors.resize_uninitialized(static_cast<size_t>(count));
            mesh->GetColors(meshColors.data());
        }
        if (allUV)
        {
            meshUV.resize_uninitialized(static_cast<size_t>(count));
            mesh->GetUV(0, 2, reinterpret_cast<float*>(meshUV.data()));
        }
        Matrix4x4f normalMatrix = Matrix4x4f::identity;
        // Normals need the inverse transpose to stay perpendicular under uneven scale. With a
        // scale of (2, 1, 1), the normal (0.707, 0.707, 0) turns into (0.354, 0.707, 0), and the
        // division by its length below makes it (0.447, 0.894, 0).
        if (useMatrices && instance.transform.Invert_Full(normalMatrix))
            normalMatrix.Transpose();
        for (int v = 0; v < count; ++v)
        {
            const Vector3f& p = meshPositions[static_cast<size_t>(v)];
            positions.push_back(useMatrices ? instance.transform.MultiplyPoint3(p) : p);
            if (allNormals)
            {
                const Vector3f n = meshNormals[static_cast<size_t>(v)];
                const Vector3f turned = useMatrices ? normalMatrix.MultiplyVector3(n) : n;
                // A normal of almost no length is kept as it is, since dividing by its length
                // would give infinities or NaN.
                const float length = Magnitude(turned);
                normals.push_back(length > 1e-20f ? turned / length : turned);
            }
            if (allColors)
                colors.push_back(meshColors[static_cast<size_t>(v)]);
            if (allUV)
                uv.push_back(meshUV[static_cast<size_t>(v)]);
        }
        mesh->GetTriangles(indices, instance.subMeshIndex, true);
        // The first instance opens a list even when merging, because there is none to append to
        // yet.
        if (mergeSubMeshes && !subMeshes.empty())
        {
            for (uint32_t index : indices)
                subMeshes.back().push_back(index + base);
        }
        else
        {
            subMeshes.emplace_back(kMemTempAlloc);
            for (uint32_t index : indices)
                subMeshes.back().push_back(index + base);
        }
    }
    // Everything is read before the target changes: it may be one of the instances.
    target.Clear(false);
    // The count also decides the index width: 65536 vertices still fit 16 bits, as their last
    // index is 65535, and 65537 do not.
    const uint32_t vertexCount = static_cast<uint32_t>(positions.size());
    target.SetVertices(positions.data(), vertexCount);
    if (allNormals && vertexCount > 0)
        target.SetNormals(normals.data(), vertexCount);
    if (allColors && vertexCount > 0)
        target.SetColors(colors.data(), vertexCount);
    if (allUV && vertexCount > 0)
        target.SetUV(0, reinterpret_cast<const float*>(uv.data()), 2, vertexCount);
    // More vertices than 16-bit indices reach: the combined mesh takes 32-bit indices.
    if (vertexCount > 65536)
        target.SetIndexFormat(kIndexFormatUInt32);
    target.SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        target.SetIndices(subMeshes[s].data(), static_cast<uint32_t>(subMeshes[s].size()), static_cast<int>(s),
                          kMeshTopologyTriangles, Mesh::kSetIndicesKeepPhysics | Mesh::kSetIndicesDontRecalculateBounds, 0);
    // The SetIndices calls were told to leave the bounds alone, so they are computed once here,
    // with all vertices and indices in place.
    target.RecalculateBounds();
}
