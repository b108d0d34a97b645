/*
 * Packs a mesh's indices and vertex channels into bit vectors and rebuilds the mesh from them.
 * Unit vectors lose their z and keep its sign, texture coordinate sets lie one after another in a
 * single vector, and bone weights form a variable-length list that can be split into vertices only
 * by walking it from the start. Compress, IsValid and Decompress must agree on these layouts.
 * Decompress runs IsValid before it changes the mesh, and its decoding loops rely on the counts
 * proved there.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

// One row per compression level from 0 to kMaxMeshCompression. From row 1 on, the bit counts fall
// in all four columns, trading precision for size.
const MeshCompressionBits kMeshCompressionBits[kMaxMeshCompression + 1] = {
    {0, 0, 0, 0},
    {20, 10, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

namespace
{
// Weights are stored in whole 31sts, so a vertex's list is complete once its sum reaches 31.
constexpr int kWeightSteps = 31;

// Four bits describe a set: bit 2 says it is present and the low two bits hold its dimension less
// one. In 0x65, set 0 has two components (5) and set 1 has three (6).
int UVDimension(uint32_t uvInfo, int set)
{
    const uint32_t group = (uvInfo >> (4 * set)) & 0xFu;
    return (group & 0x4u) != 0 ? static_cast<int>(group & 0x3u) + 1 : 0;
}

// The texture-coordinate dimensions the record describes for V vertices (0 for absent sets).
void UVLayout(const CompressedMesh& compressed, uint32_t vertexCount, int (&dimensions)[8])
{
    for (int t = 0; t < 8; ++t)
        dimensions[t] = compressed.m_UVInfo != 0 ? UVDimension(compressed.m_UVInfo, t) : 0;
    if (compressed.m_UVInfo == 0 && compressed.m_UV.m_NumItems != 0)
    {
        // Older data: one or two sets of two components.
        dimensions[0] = 2;
        // For 100 vertices, 200 items mean one set and 400 mean two. A count that fits neither is
        // refused later, when IsValid compares the layout's total with the item count.
        if (compressed.m_UV.m_NumItems == 4 * static_cast<uint64_t>(vertexCount))
            dimensions[1] = 2;
    }
}

// Walks the weight list as Decompress does and proves that it ends exactly at the last vertex and
// uses up the bone list. A vertex has one to three stored weights. 20, 11 ends at two weights with
// two bones; 10, 10, 5 stops at three and implies a fourth bone holding the remaining 6.
bool WeightsFitVertices(const CompressedMesh& compressed, uint32_t vertexCount)
{
    const PackedBitVectorInt& weights = compressed.m_Weights;
    if (weights.m_NumItems == 0)
        return compressed.m_BoneIndices.m_NumItems == 0;
    std::vector<uint32_t> values(weights.m_NumItems);
    PackedBitVector::UnpackInts(weights, values.data());
    uint64_t vertex = 0, bones = 0, total = 0;
    int slot = 0;
    for (uint32_t q : values)
    {
        if (vertex >= vertexCount)
            return false;
        ++bones;
        total += q;
        // Tested before the slot count: a third weight that completes the sum must not claim a
        // fourth bone.
        if (total >= kWeightSteps)
        {
            ++vertex, slot = 0, total = 0;
            continue;
        }
        if (++slot == 3)
            ++bones, ++vertex, slot = 0, total = 0;
    }
    // A nonzero slot means the list broke off in the middle of a vertex.
    return vertex == vertexCount && slot == 0 && bones == compressed.m_BoneIndices.m_NumItems;
}

bool TrianglesNameVertices(const PackedBitVectorInt& triangles, uint32_t vertexCount, int indexFormat)
{
    if (triangles.m_NumItems == 0)
        return true;
    std::vector<uint32_t> values(triangles.m_NumItems);
    PackedBitVector::UnpackInts(triangles, values.data());
    // 16-bit indices are unpacked into uint16_t, so a value of 65536 or more could not be held
    // even if the mesh had that many vertices.
    const uint32_t limit = indexFormat == kIndexFormatUInt16 ? std::min<uint32_t>(vertexCount, 65536u) : vertexCount;
    return std::all_of(values.begin(), values.end(), [limit](uint32_t v) { return v < limit; });
}

// The unit vector's z from x and y (x and y renormalised when they reach past the circle).
void CompleteUnitVector(float& x, float& y, float& z, bool positive)
{
    // For x = 0.6 and y = 0 this is 0.64, giving z = 0.8. Quantising can push x and y slightly
    // outside the unit circle and make it negative; z is then 0 and x, y are scaled back to length
    // 1.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        if (length > 0.0f)
            x /= length, y /= length;
        z = 0.0f;
    }
    if (!positive)
        z = -z;
}
} // namespace

bool CompressedMesh::IsValid(const CompressedMesh& c, int indexFormat)
{
    using PackedBitVector::IsConsistent;
    // Comes first because the later checks trust the item counts and unpack some of these vectors.
    if (!IsConsistent(c.m_Vertices) || !IsConsistent(c.m_UV) || !IsConsistent(c.m_Normals) ||
        !IsConsistent(c.m_Tangents) || !IsConsistent(c.m_Weights) || !IsConsistent(c.m_NormalSigns) ||
        !IsConsistent(c.m_TangentSigns) || !IsConsistent(c.m_FloatColors) || !IsConsistent(c.m_BoneIndices) ||
        !IsConsistent(c.m_Triangles))
        return false;
    if (c.m_Vertices.m_NumItems % 3 != 0)
        return false;
    const uint32_t v = c.m_Vertices.m_NumItems / 3;
    // Products such as 4 * v can exceed 32 bits for a large count, so the comparisons are made in
    // 64.
    const uint64_t v64 = v;
    if (c.m_Normals.m_NumItems != 0 && (c.m_Normals.m_NumItems != 2 * v64 || c.m_NormalSigns.m_NumItems != v64))
        return false;
    // Tangents need two signs per vertex, one for z and one for w, where normals need one.
    if (c.m_Tangents.m_NumItems != 0 && (c.m_Tangents.m_NumItems != 2 * v64 || c.m_TangentSigns.m_NumItems != 2 * v64))
        return false;
    if (c.m_FloatColors.m_NumItems != 0 && c.m_FloatColors.m_NumItems != 4 * v64)
        return false;
    int dimensions[8];
    UVLayout(c, v, dimensions);
    uint64_t uvItems = 0;
    for (int d : dimensions)
        uvItems += v64 * static_cast<uint64_t>(d);
    if (uvItems != c.m_UV.m_NumItems)
        return false;
    if (!WeightsFitVertices(c, v))
        return false;
    // With an unknown index format Decompress does not unpack the triangles, so their values are
    // not checked.
    return indexFormat != kIndexFormatUInt16 && indexFormat != kIndexFormatUInt32
               ? true
               : TrianglesNameVertices(c.m_Triangles, v, indexFormat);
}

// Fills the record from the mesh, packing just the channels the mesh has. Vectors of absent
// channels are not written, and Decompress reads an empty vector as an absent channel, so the
// caller should pass a fresh record.
void CompressedMesh::Compress(CompressedMesh& out, Mesh& mesh, const MeshCompressionBits& bits)
{
    const VertexData& data = mesh.GetVertexData();
    const uint32_t v = mesh.GetVertexCount();
    const int vi = static_cast<int>(v);
    {
        std::vector<Vector3f> positions(v);
        if (v > 0)
            mesh.GetVertices(positions.data());
        PackedBitVector::PackFloats(out.m_Vertices, reinterpret_cast<const float*>(positions.data()), 3,
                                    sizeof(Vector3f), vi, bits.positions, 0);
    }

    // The index buffer is raw bytes, so its size is divided by the index width to get the count.
    // An unknown format is logged and the other channels are still packed.
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    if (shared.m_IndexFormat == kIndexFormatUInt32)
        PackedBitVector::PackInts(out.m_Triangles, reinterpret_cast<const uint32_t*>(shared.m_IndexBuffer.data()),
                                  static_cast<uint32_t>(shared.m_IndexBuffer.size() / 4));
    else if (shared.m_IndexFormat == kIndexFormatUInt16)
        PackedBitVector::PackInts(out.m_Triangles, reinterpret_cast<const uint16_t*>(shared.m_IndexBuffer.data()),
                                  static_cast<uint32_t>(shared.m_IndexBuffer.size() / 2));
    else
        TEVRA_LOG_ERROR("Unknown mesh index format %i\n", shared.m_IndexFormat);

    // Cleared first because the sets are ORed in below.
    out.m_UVInfo = 0;
    std::vector<float> uvs;
    for (int t = 0; t < 8; ++t)
    {
        const int channel = kShaderChannelTexCoord0 + t;
        if (!data.HasChannel(channel))
            continue;
        // The dimension less one must fit two bits, or it would spill into the presence bit and
        // the next set.
        const int d = std::clamp(data.GetChannel(channel).GetDimension(), 1, 4);
        out.m_UVInfo |= (static_cast<uint32_t>(d - 1) | 4u) << (4 * t);
        // A set's coordinates are appended as one block, so Decompress has to visit the sets in
        // the same order and advance by the same amounts.
        const size_t at = uvs.size();
        uvs.resize(at + static_cast<size_t>(v) * static_cast<size_t>(d));
        if (v > 0)
            mesh.GetUV(t, d, uvs.data() + at);
    }
    // All sets go in as one run of floats and so share one value range.
    if (!uvs.empty())
        PackedBitVector::PackFloats(out.m_UV, uvs.data(), static_cast<int>(uvs.size()), 0, 1, bits.texCoords,
                                    PackedBitVector::kAdjustBitsToRange);

    if (data.HasChannel(kShaderChannelNormal))
    {
        std::vector<Vector3f> normals(v);
        mesh.GetNormals(normals.data());
        std::vector<float> xy(2 * static_cast<size_t>(v));
        std::vector<uint32_t> signs(v);
        // Only x, y and the sign of z are kept, since z follows from unit length. A z of exactly 0
        // counts as not positive.
        for (uint32_t i = 0; i < v; ++i)
        {
            xy[2 * i] = normals[i].x;
            xy[2 * i + 1] = normals[i].y;
            signs[i] = normals[i].z > 0.0f ? 1u : 0u;
        }
        PackedBitVector::PackFloats(out.m_Normals, xy.data(), 2, 8, vi, bits.normalsAndTangents, 0);
        PackedBitVector::PackInts(out.m_NormalSigns, signs.data(), v);
    }
    if (data.HasChannel(kShaderChannelTangent))
    {
        std::vector<Vector4f> tangents(v);
        mesh.GetTangents(tangents.data());
        std::vector<float> xy(2 * static_cast<size_t>(v));
        std::vector<uint32_t> signs(2 * static_cast<size_t>(v));
        for (uint32_t i = 0; i < v; ++i)
        {
            xy[2 * i] = tangents[i].x;
            xy[2 * i + 1] = tangents[i].y;
            // The signs are interleaved as z then w for each vertex.
            signs[2 * i] = tangents[i].z > 0.0f ? 1u : 0u;
            signs[2 * i + 1] = tangents[i].w > 0.0f ? 1u : 0u;
        }
        PackedBitVector::PackFloats(out.m_Tangents, xy.data(), 2, 8, vi, bits.normalsAndTangents, 0);
        PackedBitVector::PackInts(out.m_TangentSigns, signs.data(), 2 * v);
    }
    if (data.HasChannel(kShaderChannelColor))
    {
        std::vector<ColorRGBAf> colors(v);
        mesh.GetColors(colors.data());
        PackedBitVector::PackFloats(out.m_FloatColors, reinterpret_cast<const float*>(colors.data()), 4, 16, vi,
                                    bits.colors, 0);
    }

    SharedMeshData& writable = const_cast<SharedMeshData&>(shared);
    const auto* skin = shared.HasBoneWeights() ? static_cast<const BoneWeights4*>(writable.GetBoneWeights(4)) : nullptr;
    if (skin != nullptr)
    {
        std::vector<uint32_t> weights, bones;
        weights.reserve(v * 3);
        bones.reserve(v * 4);
        for (uint32_t i = 0; i < v; ++i)
        {
            const BoneWeights4& w = skin[i];
            // Index of the last nonzero weight. Zero weights before it are still stored, because
            // the position in the list is the slot.
            int n = 0;
            for (int k = 1; k < 4; ++k)
                if (w.weight[k] != 0.0f)
                    n = k;
            int total = 0;
            // Stops once the sum reaches 31, since a reader would take the next weight as
            // belonging to the next vertex. At least one weight is written per vertex, even when
            // all are zero.
            for (int k = 0; k < 3 && k <= n && total <= kWeightSteps - 1; ++k)
            {
                const float scaled = w.weight[k] * kWeightSteps;
                // The comparison turns negative and NaN weights into 0, and the cap limits a
                // single weight to 31.
                const int q = scaled >= 0.0f ? static_cast<int>(std::min(scaled, float(kWeightSteps))) : 0;
                weights.push_back(static_cast<uint32_t>(q));
                bones.push_back(static_cast<uint32_t>(w.boneIndex[k]));
                total += q;
            }
            // Truncation leaves the sum short. Weights 0.5 and 0.5 become 15 and 15, and the last
            // is raised to 16 to reach 31. With four weights the shortfall is the fourth: 0.4,
            // 0.3, 0.2, 0.1 store 12, 9 and 6, and only the bone of the fourth is added, its
            // weight read back as 4/31.
            if (n < 3 && total < kWeightSteps)
                weights.back() += static_cast<uint32_t>(kWeightSteps - total);
            else if (n == 3 && total < kWeightSteps)
                bones.push_back(static_cast<uint32_t>(w.boneIndex[3]));
        }
        PackedBitVector::PackInts(out.m_Weights, weights.data(), static_cast<uint32_t>(weights.size()));
        PackedBitVector::PackInts(out.m_BoneIndices, bones.data(), static_cast<uint32_t>(bones.size()));
    }
}

bool CompressedMesh::Decompress(const CompressedMesh& c, Mesh& mesh)
{
    const int indexFormat = mesh.GetSharedMeshData().m_IndexFormat;
    // Runs before any write, so a refused record leaves the mesh as it was.
    if (!IsValid(c, indexFormat))
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Corrupt compressed mesh");
        return false;
    }
    SharedMeshData& shared = mesh.GetWritableSharedMeshData();
    if (indexFormat == kIndexFormatUInt32 || indexFormat == kIndexFormatUInt16)
    {
        const uint32_t count = c.m_Triangles.m_NumItems;
        shared.m_IndexBuffer.resize_uninitialized(static_cast<size_t>(count) * (indexFormat == kIndexFormatUInt32 ? 4 : 2));
        if (indexFormat == kIndexFormatUInt32)
            PackedBitVector::UnpackInts(c.m_Triangles, reinterpret_cast<uint32_t*>(shared.m_IndexBuffer.data()));
        else
            PackedBitVector::UnpackInts(c.m_Triangles, reinterpret_cast<uint16_t*>(shared.m_IndexBuffer.data()));
    }
    else
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Unknown mesh index format %i\n", indexFormat);

    const uint32_t v = c.m_Vertices.m_NumItems / 3;
    const int vi = static_cast<int>(v);
    ChannelFormat formats[kShaderChannelCount];
    // The defaults are copied so that the texture coordinate and colour entries can be overridden
    // for this mesh.
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    ShaderChannelMask mask = 0;
    if (v > 0)
        mask |= ChannelBit(kShaderChannelVertex);
    if (c.m_Normals.m_NumItems != 0)
        mask |= ChannelBit(kShaderChannelNormal);
    int dimensions[8];
    UVLayout(c, v, dimensions);
    for (int t = 0; t < 8; ++t)
        if (dimensions[t] != 0)
        {
            mask |= ChannelBit(kShaderChannelTexCoord0 + t);
            formats[kShaderChannelTexCoord0 + t] = ChannelFormat{kVertexFormatFloat, static_cast<uint8_t>(dimensions[t])};
        }
    if (c.m_Tangents.m_NumItems != 0)
        mask |= ChannelBit(kShaderChannelTangent);
    // The start and range of the packed values bound the colours. Within 0 to 1 they keep the
    // default format and are written as bytes; beyond that they need floats to avoid being
    // clamped.
    const bool floatColors =
        c.m_FloatColors.m_Start < 0.0f || c.m_FloatColors.m_Start + c.m_FloatColors.m_Range > 1.0f;
    if (c.m_FloatColors.m_NumItems != 0)
    {
        mask |= ChannelBit(kShaderChannelColor);
        if (floatColors)
            formats[kShaderChannelColor] = ChannelFormat{kVertexFormatFloat, 4};
    }
    if (c.m_Weights.m_NumItems != 0)
        mask |= kShaderChannelsSkin;

    // Built aside and then taken over, so that the mesh's own resize rules (which reshape
    // variable bone weights to a new vertex count) do not see a count the record already has.
    VertexData rebuilt(shared.m_VertexData.GetLabel());
    // Mask and formats must be final here, because they fix the offsets and strides the decoding
    // below writes through.
    rebuilt.Resize(v, mask, 0, mesh.GetDefaultChannelOrder(mask), formats);
    // Without vertices (or without the block) the channels are only a layout: nothing to decode.
    const bool decode = v > 0 && rebuilt.GetDataPtr() != nullptr;
    if (decode)
        PackedBitVector::UnpackFloats(c.m_Vertices, &rebuilt.MakeBegin<float>(kShaderChannelVertex)[0], 3,
                                      static_cast<int>(rebuilt.MakeBegin<float>(kShaderChannelVertex).stride), 0, -1);
    // Position in the shared coordinate vector. Two sets of 2 and 3 components for 100 vertices
    // start at items 0 and 200. The sum cannot wrap, as IsValid matched it to the 32-bit item
    // count.
    uint32_t startItem = 0;
    for (int t = 0; t < 8; ++t)
    {
        if (dimensions[t] == 0 || !decode)
            continue;
        // The iterator's stride steps over the other channels, so floats land directly in the
        // interleaved vertex.
        StrideIterator<float> it = rebuilt.MakeBegin<float>(kShaderChannelTexCoord0 + t);
        PackedBitVector::UnpackFloats(c.m_UV, &*it, dimensions[t], static_cast<int>(it.stride),
                                      static_cast<int>(startItem), vi);
        startItem += v * static_cast<uint32_t>(dimensions[t]);
    }
    if (decode && c.m_Normals.m_NumItems != 0)
    {
        std::vector<float> xy(2 * static_cast<size_t>(v));
        std::vector<uint32_t> signs(v);
        PackedBitVector::UnpackFloats(c.m_Normals, xy.data(), 2, 8, 0, vi);
        PackedBitVector::UnpackInts(c.m_NormalSigns, signs.data());
        StrideIterator<Vector3f> it = rebuilt.MakeBegin<Vector3f>(kShaderChannelNormal);
        for (uint32_t i = 0; i < v; ++i, ++it)
        {
            Vector3f n(xy[2 * i], xy[2 * i + 1], 0.0f);
            CompleteUnitVector(n.x, n.y, n.z, signs[i] != 0);
            *it = n;
        }
    }
    if (decode && c.m_Tangents.m_NumItems != 0)
    {
        std::vector<float> xy(2 * static_cast<size_t>(v));
        std::vector<uint32_t> signs(2 * static_cast<size_t>(v));
        PackedBitVector::UnpackFloats(c.m_Tangents, xy.data(), 2, 8, 0, vi);
        PackedBitVector::UnpackInts(c.m_TangentSigns, signs.data());
        StrideIterator<Vector4f> it = rebuilt.MakeBegin<Vector4f>(kShaderChannelTangent);
        for (uint32_t i = 0; i < v; ++i, ++it)
        {
            // w is stored as a sign alone and comes back as 1 or -1.
            Vector4f t(xy[2 * i], xy[2 * i + 1], 0.0f, signs[2 * i + 1] != 0 ? 1.0f : -1.0f);
            CompleteUnitVector(t.x, t.y, t.z, signs[2 * i] != 0);
            *it = t;
        }
    }
    if (decode && c.m_FloatColors.m_NumItems != 0)
    {
        std::vector<ColorRGBAf> colors(v);
        PackedBitVector::UnpackFloats(c.m_FloatColors, reinterpret_cast<float*>(colors.data()), 4, 16, 0, vi);
        if (floatColors)
        {
            StrideIterator<ColorRGBAf> it = rebuilt.MakeBegin<ColorRGBAf>(kShaderChannelColor);
            for (uint32_t i = 0; i < v; ++i, ++it)
                *it = colors[i];
        }
        else
        {
            // Steps from vertex to vertex at the colour's first byte; the inner loop writes the
            // four components from there.
            StrideIterator<uint8_t> it = rebuilt.MakeBegin<uint8_t>(kShaderChannelColor);
            for (uint32_t i = 0; i < v; ++i, ++it)
            {
                const float values[4] = {colors[i].r, colors[i].g, colors[i].b, colors[i].a};
                // Clamped to 0 to 1, with NaN becoming 0, then rounded to the nearest step: 0.5
                // gives 128.
                for (int k = 0; k < 4; ++k)
                    (&*it)[k] = static_cast<uint8_t>((values[k] >= 0.0f ? std::min(values[k], 1.0f) : 0.0f) * 255.0f + 0.5f);
            }
        }
    }
    if (decode && c.m_Weights.m_NumItems != 0)
    {
        std::vector<uint32_t> weights(c.m_Weights.m_NumItems), bones(c.m_BoneIndices.m_NumItems);
        PackedBitVector::UnpackInts(c.m_Weights, weights.data());
        PackedBitVector::UnpackInts(c.m_BoneIndices, bones.data());
        StrideIterator<float> w = rebuilt.MakeBegin<float>(kShaderChannelBlendWeights);
        StrideIterator<uint32_t> b = rebuilt.MakeBegin<uint32_t>(kShaderChannelBlendIndices);
        // The bone position runs on across vertices, since a vertex may use one to four bones.
        size_t bone = 0;
        uint32_t vertex = 0;
        uint64_t total = 0;
        int slot = 0;
        // IsValid walked the same lists: every vertex and bone below exists.
        for (uint32_t q : weights)
        {
            (&w[vertex])[slot] = static_cast<float>(q) / kWeightSteps;
            (&b[vertex])[slot] = bones[bone++];
            total += q;
            // As in WeightsFitVertices, the sum is tested before the slot, so that a completed
            // vertex takes no implied fourth bone.
            if (total >= kWeightSteps)
            {
                ++vertex, slot = 0, total = 0;
                continue;
            }
            // The fourth weight is what remains of 31: after 12, 9 and 6 it is 4/31. Its bone is
            // the next one in the list.
            if (++slot == 3)
            {
                (&w[vertex])[3] = static_cast<float>(kWeightSteps - static_cast<int>(total)) / kWeightSteps;
                (&b[vertex])[3] = bones[bone++];
                ++vertex, slot = 0, total = 0;
            }
        }
    }
    // The mesh takes the new block, and the old one goes away with the local when the function
    // returns.
    shared.m_VertexData.Swap(rebuilt);
    mesh.ClearSkinCache();
    // The mask names the channels the record supplied. It is reported after the swap, once the new
    // data is in place.
    mesh.SetChannelsDirty(mask, true);
    return true;
}
