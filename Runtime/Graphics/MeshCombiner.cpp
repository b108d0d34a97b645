#include "Runtime/Graphics/MeshCombiner.h"
#include "Runtime/Graphics/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc);
    dynamic_array<dynamic_array<uint32_t>> subMeshes(kMemTempAlloc);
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
        const uint32_t base = static_cast<uint32_t>(positions.size());
        const int count = mesh->GetVertexCount();
        if (count == 0)
            continue;
        allNormals = allNormals && !mesh->GetNormals().empty();
        allColors = allColors && !mesh->GetColors().empty();
        allUV = allUV && !mesh->GetUV().empty();
        Matrix4x4f normalMatrix = Matrix4x4f::identity;
        if (useMatrices && instance.transform.Invert_Full(normalMatrix))
            normalMatrix.Transpose();
        for (int v = 0; v < count; ++v)
        {
            const Vector3f& p = mesh->GetVertices()[v];
            positions.push_back(useMatrices ? instance.transform.MultiplyPoint3(p) : p);
            if (allNormals)
            {
                const Vector3f n = mesh->GetNormals()[v];
                const Vector3f turned = useMatrices ? normalMatrix.MultiplyVector3(n) : n;
                const float length = Magnitude(turned);
                normals.push_back(length > 1e-20f ? turned / length : turned);
            }
            if (allColors)
                colors.push_back(mesh->GetColors()[v]);
            if (allUV)
                uv.push_back(mesh->GetUV()[v]);
        }
        mesh->GetIndices(instance.subMeshIndex, indices);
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
    target.SetVertices(positions.data(), static_cast<int>(positions.size()));
    const int vertexCount = static_cast<int>(positions.size());
    if (allNormals && vertexCount > 0)
        target.SetChannel(kShaderChannelNormal, reinterpret_cast<const float*>(normals.data()), 3, vertexCount);
    if (allColors && vertexCount > 0)
        target.SetChannel(kShaderChannelColor, reinterpret_cast<const float*>(colors.data()), 4, vertexCount);
    if (allUV && vertexCount > 0)
        target.SetChannel(kShaderChannelTexCoord0, reinterpret_cast<const float*>(uv.data()), 2, vertexCount);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        target.SetIndices(static_cast<int>(s), subMeshes[s].data(), static_cast<int>(subMeshes[s].size()), false, 0);
    target.RecalculateBounds();
}
