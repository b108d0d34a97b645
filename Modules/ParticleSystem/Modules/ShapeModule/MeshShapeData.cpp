// The mesh shapes' prepared data: the referenced mesh or sprite resolved and checked, its
// triangles or segments as weighted records with a coarse table for weighted picking, one colour
// per used sub-mesh, and the shape texture's pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
// Upper bound for the coarse table: a mesh with fewer primitives gets one bucket per primitive,
// one with 2000 gets 50.
constexpr size_t kShapeMaxBuckets = 50;

// Returns null for an unset reference, for an object that cannot be found and for one of another
// class. The cast is valid only because of the Is test before it.
template <class T>
T* MeshDataResolve(const PPtr<T>& reference)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    Object* object = PPtrToObject(reference.GetInstanceID());
    if (object == nullptr || !object->Is<T>())
        return nullptr;
    return static_cast<T*>(object);
}

ColorRGBA32 MeshDataToColor32(const ColorRGBAf& c)
{
    // Written as v > 0 so that a NaN becomes 0 instead of reaching the integer conversion. Adding
    // 0.5 rounds to nearest: 0.5 gives 128.
    auto byte = [](float v) { return static_cast<uint8_t>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

const ColorRGBA32 kShapeWhite(255, 255, 255, 255);

// A sub-mesh's indices, as whole values, checked against the index buffer and the vertex count.
// False (with a warning) when its range or one of its vertices lies outside the mesh.
bool MeshDataReadSubMeshIndices(const SharedMeshData& data, const SubMesh& subMesh, int subMeshIndex, const char* meshName,
                        dynamic_array<uint32_t>& out)
{
    out.clear_dealloc();
    const uint32_t vertexCount = data.m_VertexData.GetVertexCount();
    // An empty index list is a valid result; BuildPrimitiveRecords then joins the vertices in
    // order.
    if (subMesh.indexCount == 0)
        return true;
    const uint64_t indexSize = data.GetIndexSize();
    const uint64_t bufferBytes = data.m_IndexBuffer.size();
    // Computed in 64 bits, since a large count times the index size could wrap in 32 bits and pass
    // the range test.
    const uint64_t endByte = static_cast<uint64_t>(subMesh.firstByte) + uint64_t(subMesh.indexCount) * indexSize;
    if (subMesh.firstByte >= bufferBytes || endByte > bufferBytes)
    {
        TEVRA_LOG_WARNING("Sub-mesh %d of mesh %s lies outside its index buffer; the particle system shape leaves it out",
                          subMeshIndex, meshName);
        return false;
    }
    out.resize_uninitialized(subMesh.indexCount);
    const uint8_t* bytes = data.m_IndexBuffer.data() + subMesh.firstByte;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
    {
        uint32_t index = 0;
        if (indexSize == 2)
        {
            uint16_t small = 0;
            // Copied by bytes because firstByte need not be aligned for the index type.
            std::memcpy(&small, bytes + i * 2, 2);
            index = small;
        }
        else
            std::memcpy(&index, bytes + i * 4, 4);
        const uint64_t vertex = uint64_t(index) + subMesh.baseVertex;
        if (vertex >= vertexCount)
        {
            TEVRA_LOG_WARNING("Sub-mesh %d of mesh %s names vertex %llu of %u; the particle system shape leaves it out",
                              subMeshIndex, meshName, static_cast<unsigned long long>(vertex), vertexCount);
            // Drops the indices already converted, so a caller never sees part of a rejected
            // sub-mesh.
            out.clear_dealloc();
            return false;
        }
        out[i] = static_cast<uint32_t>(vertex);
    }
    return true;
}

// The triangle list of a strip without its degenerate triangles.
void MeshDataStripToTriangles(const dynamic_array<uint32_t>& strip, dynamic_array<uint32_t>& out)
{
    out.clear_dealloc();
    // Writing the bound as j + 2 keeps strips of fewer than three indices out of the loop, where
    // size() - 2 would wrap. The parity of j is the position in the strip, so skipped triangles do
    // not disturb the winding: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3).
    for (size_t j = 0; j + 2 < strip.size(); ++j)
    {
        const uint32_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
        if (a == b || b == c || a == c)
            continue;
        if ((j & 1) == 0)
        {
            out.push_back(a);
            out.push_back(b);
        }
        else
        {
            out.push_back(b);
            out.push_back(a);
        }
        out.push_back(c);
    }
}

// Does no range check: the vertex must have passed MeshDataReadSubMeshIndices or be below the
// vertex count, and base must already include the stream and channel offsets.
Vector3f MeshDataReadPosition(const uint8_t* base, uint32_t stride, uint32_t vertex)
{
    Vector3f p;
    std::memcpy(&p, base + static_cast<size_t>(vertex) * stride, sizeof(p));
    return p;
}
} // namespace

// Empties the records and forgets the mesh and sprite. With no cached object left, the next
// PrepareEmission that finds no held mesh data resolves the reference again.
void ShapeModule::FailPreparation()
{
    // Taken before the pointers are cleared below, as the warning names the object.
    Object* named = resolvedMesh != nullptr ? static_cast<Object*>(resolvedMesh) : static_cast<Object*>(resolvedSprite);
    TEVRA_LOG_WARNING_OBJECT(named != nullptr ? named->GetInstanceID() : 0,
                             "Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag");
    primitives.clear_dealloc();
    buckets.clear_dealloc();
    materialColors.clear_dealloc();
    totalWeight = 0.0f;
    resolvedMesh = nullptr;
    resolvedSprite = nullptr;
}

// Finds the mesh or sprite the shape type refers to, sets the bounds, refuses meshes whose
// vertices cannot be read, and ends by rebuilding the records. PrepareEmission clears both
// resolved pointers first, which matters because not every case below assigns them.
void ShapeModule::ResolveMeshReferences()
{
    switch (type)
    {
    case kShapeMeshRenderer:
        if (MeshRenderer* renderer = MeshDataResolve(m_MeshRenderer))
        {
            // Brings the renderer's cached mesh up to date before it is taken on the next line.
            renderer->UpdateCachedMesh();
            resolvedMesh = renderer->GetCachedMesh();
            AABB local;
            if (renderer->GetLocalBounds(local))
                bounds = local;
        }
        else
        {
            resolvedMesh = nullptr;
            bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        }
        break;
    case kShapeSkinnedMeshRenderer:
        // No skinned mesh renderer exists to take a mesh from.
        resolvedMesh = nullptr;
        bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        break;
    case kShapeMesh:
        resolvedMesh = MeshDataResolve(m_Mesh);
        bounds = resolvedMesh != nullptr && resolvedMesh->GetSubMeshCount() > 0
                     ? resolvedMesh->GetSubMesh(0).localAABB
                     : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        break;
    case kShapeSprite:
        if (Sprite* sprite = MeshDataResolve(m_Sprite))
        {
            // The records are built from the sprite's current render data.
            sprite->PrepareRenderData(false);
            resolvedSprite = sprite;
        }
        break;
    default:
        // The sprite renderer has no class here: nothing to resolve.
        break;
    }
    if (resolvedMesh != nullptr)
    {
        // Either property is enough, since both are accepted as a sign that the vertices are
        // available.
        if (resolvedMesh->GetIsReadable() || resolvedMesh->GetKeepVertices())
        {
            WatchMesh(*resolvedMesh);
            CheckConsistency();
        }
        else
        {
            TEVRA_LOG_WARNING_OBJECT(resolvedMesh->GetInstanceID(),
                                     "Mesh %s requires Read/Write Enabled to be set in the importer to work on the "
                                     "particle system shape module",
                                     resolvedMesh->GetName());
            // Clears the reference itself, not just the resolved pointer, so later preparations
            // find nothing to resolve and do not repeat the warning.
            if (type == kShapeMesh)
                m_Mesh = nullptr;
            else if (type == kShapeMeshRenderer)
                m_MeshRenderer = nullptr;
            else
                m_SkinnedMeshRenderer = nullptr;
            resolvedMesh = nullptr;
            bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        }
    }
    // Also called when nothing was resolved, which empties the records of an earlier mesh.
    BuildPrimitiveRecords();
}

// Turns the used sub-meshes into records weighted by area or length, then builds the colours and
// the picking table. The shared data is acquired here and released before the function ends, so
// past the null test no path may return ahead of that release.
void ShapeModule::BuildPrimitiveRecords()
{
    SharedMeshData* data = nullptr;
    if (resolvedMesh != nullptr)
        data = resolvedMesh->AcquireSharedMeshData();
    else if (resolvedSprite != nullptr)
        data = resolvedSprite->GetRenderData().AcquireSharedMeshData();
    if (data == nullptr)
    {
        primitives.clear_dealloc();
        buckets.clear_dealloc();
        materialColors.clear_dealloc();
        totalWeight = 0.0f;
        return;
    }
    const char* name = resolvedMesh != nullptr ? resolvedMesh->GetName() : resolvedSprite->GetName();
    const VertexData& vertices = data->m_VertexData;
    const int subMeshCount = static_cast<int>(data->m_SubMeshes.size());
    int firstUsed = 0, lastUsed = subMeshCount - 1;
    if (m_UseMeshMaterialIndex)
    {
        firstUsed = m_MeshMaterialIndex;
        // An index past the last sub-mesh leaves the range empty: index 5 of 3 sub-meshes gives
        // first 5 and last -1, hence no records but no failure either.
        lastUsed = m_MeshMaterialIndex < subMeshCount ? m_MeshMaterialIndex : -1;
    }
    // Failure is noted in a flag instead of returning at once, so that control still reaches the
    // release of the data.
    bool failed = !vertices.HasChannel(kShaderChannelVertex) || vertices.GetDataPtr() == nullptr;
    const ChannelInfo& channel = vertices.GetChannel(kShaderChannelVertex);
    const StreamInfo& stream = vertices.GetStream(channel.stream);
    const uint8_t* positions = failed ? nullptr : vertices.GetDataPtr() + stream.offset + channel.offset;
    const uint32_t stride = stream.stride;
    // The positions must be floats and lie inside the vertex data.
    if (!failed && (channel.format != 0 || channel.GetDimension() < 3 ||
                    (vertices.GetVertexCount() > 0 &&
                     uint64_t(stream.offset) + channel.offset + uint64_t(vertices.GetVertexCount() - 1) * stride + 12 >
                         vertices.GetDataSize())))
        failed = true;
    primitives.clear();
    totalWeight = 0.0f;
    dynamic_array<uint32_t> indices(kMemTempAlloc), converted(kMemTempAlloc);
    // Counts used sub-meshes, not sub-mesh numbers, and indexes materialColors: with only sub-mesh
    // 2 in use its ordinal is 0. It advances for a rejected sub-mesh too, which keeps the later
    // ones matched to their colours.
    int ordinal = 0;
    for (int s = firstUsed; !failed && s <= lastUsed; ++s, ++ordinal)
    {
        const SubMesh& subMesh = data->m_SubMeshes[static_cast<size_t>(s)];
        if (!MeshDataReadSubMeshIndices(*data, subMesh, s, name, indices))
            continue;
        auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
            const Vector3f pa = MeshDataReadPosition(positions, stride, a), pb = MeshDataReadPosition(positions, stride, b),
                           pc = MeshDataReadPosition(positions, stride, c);
            // Half the length of the cross product: corners (0,0,0), (2,0,0) and (0,1,0) give 1. A
            // triangle without area is still recorded, with weight 0.
            const float area = 0.5f * Magnitude(Cross(pb - pa, pc - pa));
            primitives.push_back(ShapePrimitive{area, a, b, c, ordinal});
            totalWeight += area;
            primitiveKind = 3;
        };
        auto addSegment = [&](uint32_t a, uint32_t b) {
            const float length = Magnitude(MeshDataReadPosition(positions, stride, b) - MeshDataReadPosition(positions, stride, a));
            // A segment repeats its second vertex as the third, so all three indices of a record
            // are valid.
            primitives.push_back(ShapePrimitive{length, a, b, b, ordinal});
            totalWeight += length;
            primitiveKind = 2;
        };
        if (subMesh.indexCount == 0)
        {
            // Without indices the whole vertex buffer is read as one line: four vertices give 0-1,
            // 1-2 and 2-3. Starting at 1 yields nothing for zero or one vertex.
            for (uint32_t v = 1; v < vertices.GetVertexCount(); ++v)
                addSegment(v - 1, v);
            if (vertices.GetVertexCount() >= 2)
                primitiveKind = 2;
            continue;
        }
        switch (subMesh.topology)
        {
        case kMeshTopologyTriangles:
            for (size_t i = 0; i + 2 < indices.size(); i += 3)
                addTriangle(indices[i], indices[i + 1], indices[i + 2]);
            primitiveKind = 3;
            break;
        case kMeshTopologyTriangleStrip:
            MeshDataStripToTriangles(indices, converted);
            for (size_t i = 0; i + 2 < converted.size(); i += 3)
                addTriangle(converted[i], converted[i + 1], converted[i + 2]);
            primitiveKind = 3;
            break;
        case kMeshTopologyLines:
            for (size_t i = 0; i + 1 < indices.size(); i += 2)
                addSegment(indices[i], indices[i + 1]);
            primitiveKind = 2;
            break;
        case kMeshTopologyLineStrip:
            for (size_t i = 0; i + 1 < indices.size(); ++i)
                if (indices[i] != indices[i + 1])
                    addSegment(indices[i], indices[i + 1]);
            primitiveKind = 2;
            break;
        default:
            // One sub-mesh of another topology rejects the whole mesh, unlike a bad index range,
            // which drops only its own sub-mesh.
            failed = true;
            break;
        }
    }
    // The records hold vertex numbers and no pointers, so they outlive this reference.
    data->Release();
    if (failed)
    {
        FailPreparation();
        return;
    }
    materialColors.resize_uninitialized(static_cast<size_t>(std::max(ordinal, 0)));
    // White is the value for every slot that RefreshMaterialColors does not reach.
    std::fill(materialColors.begin(), materialColors.end(), kShapeWhite);
    if (m_UseMeshColors && resolvedMesh != nullptr)
        RefreshMaterialColors();
    buckets.clear();
    if (placementMode != 0 && !primitives.empty())
    {
        // Bucket i holds the primitive covering the running weight i * step and the weight before
        // it, so a pick can start near its target. Weights 1, 3 and 4 give step 2.667 and targets
        // 0, 2.667 and 5.333, hence the buckets (0, 0), (1, 1) and (4, 2).
        const size_t m = std::min(primitives.size(), kShapeMaxBuckets);
        const float step = totalWeight / static_cast<float>(m);
        size_t j = 0;
        float before = 0.0f;
        for (size_t i = 0; i < m; ++i)
        {
            const float target = static_cast<float>(i) * step;
            // The comparison is strict, so primitives of weight 0 are passed over.
            while (j < primitives.size() && !(before + primitives[j].weight > target))
                before += primitives[j++].weight;
            // Reached when all weights are 0, or when rounding runs past the end. The stored index
            // is then one past the last primitive, so readers must test it.
            if (j >= primitives.size())
                buckets.push_back(ShapeBucket{totalWeight, static_cast<uint32_t>(primitives.size())});
            else
                buckets.push_back(ShapeBucket{before, static_cast<uint32_t>(j)});
        }
    }
}

// Recomputes the colours without touching the records, so a changed material is picked up at the
// next preparation without rebuilding the mesh data.
void ShapeModule::RefreshMaterialColors()
{
    if (!m_UseMeshColors || materialColors.empty() || resolvedMesh == nullptr)
        return;
    static FastPropertyName colorName = FastPropertyName::FromName("_Color");
    static FastPropertyName tintName = FastPropertyName::FromName("_TintColor");
    MeshRenderer* renderer = type == kShapeMeshRenderer ? MeshDataResolve(m_MeshRenderer) : nullptr;
    const int subMeshCount = resolvedMesh->GetSubMeshCount();
    const int first = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : 0;
    const int last = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : subMeshCount - 1;
    size_t k = 0;
    // Walks the same sub-mesh range as BuildPrimitiveRecords, so that k equals the ordinal stored
    // in the records. The bound on k covers a table shorter than the range.
    for (int j = first; j <= last && k < materialColors.size(); ++j, ++k)
    {
        ColorRGBA32 color = kShapeWhite;
        // A sub-mesh stays white when the shape has no renderer, when the renderer has fewer
        // materials than sub-meshes, or when its material has neither property.
        if (renderer != nullptr && j < renderer->GetMaterialCount())
        {
            if (Material* material = renderer->GetMaterial(j))
            {
                if (material->HasProperty(colorName))
                    color = MeshDataToColor32(material->GetColor(colorName));
                else if (material->HasProperty(tintName))
                    color = MeshDataToColor32(material->GetColor(tintName));
            }
        }
        materialColors[k] = color;
    }
}

// Readies the mesh and texture data for emission. The shared mesh data acquired here is held until
// ReleaseEmissionData; a second call before that skips the mesh part and only checks the texture.
void ShapeModule::PrepareEmission(ParticleSystem* system)
{
    // A null system keeps the owner of an earlier call, which the zero area warning names.
    if (system != nullptr)
        owner = system;
    if (IsMeshType() && sharedMeshData == nullptr)
    {
        Object* current = nullptr;
        switch (type)
        {
        case kShapeMeshRenderer:
            if (MeshRenderer* renderer = MeshDataResolve(m_MeshRenderer))
            {
                renderer->UpdateCachedMesh();
                current = renderer->GetCachedMesh();
            }
            break;
        case kShapeMesh: current = MeshDataResolve(m_Mesh); break;
        case kShapeSprite: current = MeshDataResolve(m_Sprite); break;
        default: break;
        }
        const Object* cached = resolvedMesh != nullptr ? static_cast<Object*>(resolvedMesh)
                                                       : static_cast<Object*>(resolvedSprite);
        // Records are reused only while the same object and the same three settings are in place.
        // A null current never matches, so a missing reference is resolved afresh at each
        // preparation.
        const bool matches = current != nullptr && current == cached && cachedUseMaterialIndex == m_UseMeshMaterialIndex &&
                             cachedMaterialIndex == m_MeshMaterialIndex && cachedUseColors == m_UseMeshColors;
        if (!matches)
        {
            resolvedMesh = nullptr;
            resolvedSprite = nullptr;
            bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            // Stored with the resolve they belong to; leaving one out would make each preparation
            // rebuild the records after that setting changed.
            cachedUseMaterialIndex = m_UseMeshMaterialIndex;
            cachedMaterialIndex = m_MeshMaterialIndex;
            cachedUseColors = m_UseMeshColors;
            ResolveMeshReferences();
        }
        if (resolvedMesh != nullptr)
        {
            sharedMeshData = resolvedMesh->AcquireSharedMeshData();
            RefreshMaterialColors();
        }
        else if (resolvedSprite != nullptr)
        {
            // The render data is refreshed before its shared data is acquired, also when the
            // records are reused.
            resolvedSprite->PrepareRenderData(false);
            sharedMeshData = resolvedSprite->GetRenderData().AcquireSharedMeshData();
        }
        // Total weight is 0 as well when nothing could be resolved, so this warning also appears
        // for a missing mesh.
        if (totalWeight == 0.0f && placementMode != 0)
            TEVRA_LOG_WARNING_OBJECT(owner != nullptr ? owner->GetInstanceID() : 0,
                                     "Particle System is trying to spawn on a mesh with zero surface area");
    }
    Texture2D* texture = MeshDataResolve(m_Texture);
    if (texture == resolvedTexture)
        return;
    // Stored before the pixels are read, so a texture that fails below is not tried again until
    // the reference resolves to a different one.
    resolvedTexture = texture;
    texturePixels.clear_dealloc();
    textureWidth = textureHeight = 0;
    if (texture == nullptr)
        return;
    if (!texture->IsReadable())
        TEVRA_LOG_ERROR_OBJECT(texture->GetInstanceID(), "Ensure Read/Write is enabled on the Particle System's Texture.");
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if (width <= 0 || height <= 0)
        return;
    texturePixels.resize_uninitialized(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!texture->GetPixels32(0, texturePixels.data(), static_cast<int64_t>(texturePixels.size())))
    {
        texturePixels.clear_dealloc();
        return;
    }
    // Set only after the copy succeeded; until then the size stays 0 and the pixel array empty.
    textureWidth = width;
    textureHeight = height;
}

// Gives back the reference taken by PrepareEmission and keeps the records, colours and pixels for
// the next one. Clearing the pointer makes a second call do nothing and lets the next preparation
// acquire the data again.
void ShapeModule::ReleaseEmissionData()
{
    if (sharedMeshData != nullptr)
        sharedMeshData->Release();
    sharedMeshData = nullptr;
}
