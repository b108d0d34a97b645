#pragma once
// Support for tests of dynamic batching: meshes of position, normal and uv0 (32-byte vertices)
// filled from a seed, a device that keeps the vertices and indices each draw reads from its
// buffers, and the world-space triangles of a draw or of an item drawn on its own, so that a
// batch can be compared with its items drawn singly.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4.h"

namespace batch_test
{
struct BatchVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(BatchVertex) == 32, "the layout of the test meshes");

struct Triangle
{
    BatchVertex corners[3];
};

// A small deterministic generator (one seed, one mesh).
struct Sequence
{
    uint32_t state;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * 2.0f - 1.0f;
    }
    uint32_t Below(uint32_t bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

struct Mesh
{
    SharedMeshData shared;
    std::vector<BatchVertex> vertices;

    // One sub-mesh of the topology with indexCount indices into vertexCount vertices.
    Mesh(uint32_t seed, uint32_t vertexCount, uint32_t indexCount, int32_t topology) : vertices(vertexCount)
    {
        Sequence random{seed};
        for (BatchVertex& v : vertices)
        {
            for (float& c : v.position)
                c = random.Next() * 4.0f;
            float length = 0.0f;
            for (float& c : v.normal)
            {
                c = random.Next() + 0.01f;
                length += c * c;
            }
            for (float& c : v.normal)
                c /= std::sqrt(length);
            v.uv[0] = random.Next();
            v.uv[1] = random.Next();
        }
        VertexChannelsInfo layout{};
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        layout.channels[1] = ChannelInfo{0, 12, 0, 3};
        layout.channels[4] = ChannelInfo{0, 24, 0, 2};
        VertexData& data = shared.m_VertexData;
        data.SetChannels(layout, vertexCount);
        data.SetExternalData(vertices.data());
        // Consecutive vertices of a shuffled order: no triangle of any topology is degenerate, so
        // every item shows in the comparison.
        std::vector<uint16_t> order(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            order[i] = uint16_t(i);
        for (uint32_t i = vertexCount; i > 1; --i)
            std::swap(order[i - 1], order[random.Below(i)]);
        const uint32_t start = random.Below(vertexCount);
        std::vector<uint16_t> indices(indexCount);
        for (uint32_t k = 0; k < indexCount; ++k)
            indices[k] = order[(start + k) % vertexCount];
        shared.m_IndexBuffer.resize_uninitialized(indexCount * 2u);
        std::memcpy(shared.m_IndexBuffer.data(), indices.data(), indexCount * 2u);
        SubMesh subMesh;
        subMesh.indexCount = indexCount;
        subMesh.topology = topology;
        subMesh.vertexCount = vertexCount;
        shared.m_SubMeshes.push_back(subMesh);
    }
    const uint16_t* Indices() const { return reinterpret_cast<const uint16_t*>(shared.m_IndexBuffer.data()); }
};

// Triangles of an index list of a topology, degenerate ones (two equal indices) left out; a
// strip alternates its winding.
inline std::vector<uint32_t> TriangleCorners(const uint16_t* indices, uint32_t count, int32_t topology)
{
    std::vector<uint32_t> out;
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a != b && b != c && a != c)
            out.insert(out.end(), {a, b, c});
    };
    if (topology == 1)
    {
        for (uint32_t i = 0; i + 2 < count; ++i)
        {
            if (i % 2 == 0)
                add(indices[i], indices[i + 1], indices[i + 2]);
            else
                add(indices[i + 1], indices[i], indices[i + 2]);
        }
    }
    else if (topology == 2)
    {
        for (uint32_t i = 0; i + 3 < count; i += 4)
        {
            add(indices[i], indices[i + 1], indices[i + 2]);
            add(indices[i], indices[i + 2], indices[i + 3]);
        }
    }
    else
    {
        for (uint32_t i = 0; i + 2 < count; i += 3)
            add(indices[i], indices[i + 1], indices[i + 2]);
    }
    return out;
}

// The item drawn on its own: its vertices moved by the world matrix (normals by the inverse
// transpose of its upper 3x3 under non-uniform scale), in the order its indices draw them.
inline void AppendSingleDraw(std::vector<Triangle>& out, const Mesh& mesh, const Matrix4x4f& world,
                             bool nonUniformScale)
{
    Matrix4x4f inverse;
    if (nonUniformScale)
    {
        EXPECT_TRUE(world.Invert_Full(inverse));
    }
    const SubMesh& subMesh = mesh.shared.m_SubMeshes[0];
    const std::vector<uint32_t> corners = TriangleCorners(mesh.Indices(), subMesh.indexCount, subMesh.topology);
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        Triangle triangle;
        for (int c = 0; c < 3; ++c)
        {
            const BatchVertex& in = mesh.vertices[corners[t + size_t(c)]];
            BatchVertex& v = triangle.corners[c];
            for (int r = 0; r < 3; ++r)
            {
                v.position[r] = world.Get(r, 0) * in.position[0] + world.Get(r, 1) * in.position[1] +
                                world.Get(r, 2) * in.position[2] + world.Get(r, 3);
                v.normal[r] = nonUniformScale ? inverse.Get(0, r) * in.normal[0] + inverse.Get(1, r) * in.normal[1] +
                                                    inverse.Get(2, r) * in.normal[2]
                                              : world.Get(r, 0) * in.normal[0] + world.Get(r, 1) * in.normal[1] +
                                                    world.Get(r, 2) * in.normal[2];
            }
            v.uv[0] = in.uv[0];
            v.uv[1] = in.uv[1];
        }
        out.push_back(triangle);
    }
}

// A null device that keeps the vertices and indices every drawn range reads.
class BatchCaptureDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        DrawBuffersRange range;
        uint32_t stride = 0;
        std::vector<uint8_t> vertexBytes; // the range's vertices
        std::vector<BatchVertex> vertices;     // the same, for 32-byte vertices
        std::vector<uint16_t> indices;
    };

    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
        for (int r = 0; r < rangeCount; ++r)
        {
            Draw draw;
            draw.range = ranges[r];
            draw.stride = strides != nullptr ? strides[0] : 0;
            if (streamCount == 1 && draw.stride > 0)
            {
                const uint64_t firstVertex =
                    indexBuffer != nullptr ? uint64_t(draw.range.baseVertex) : uint64_t(draw.range.firstVertex);
                const uint64_t first = firstVertex * draw.stride;
                const uint64_t bytes = uint64_t(draw.range.vertexCount) * draw.stride;
                if (first + bytes <= vertexBuffers[0]->GetSize())
                {
                    const uint8_t* from = GetBufferBytes(vertexBuffers[0]) + first;
                    draw.vertexBytes.assign(from, from + bytes);
                    if (draw.stride == sizeof(BatchVertex))
                    {
                        draw.vertices.resize(draw.range.vertexCount);
                        std::memcpy(draw.vertices.data(), from, bytes);
                    }
                }
            }
            if (indexBuffer != nullptr && indexStride == 2 &&
                draw.range.firstIndexByte + 2ull * draw.range.indexCount <= indexBuffer->GetSize())
            {
                draw.indices.resize(draw.range.indexCount);
                std::memcpy(draw.indices.data(), GetBufferBytes(indexBuffer) + draw.range.firstIndexByte,
                            2ull * draw.range.indexCount);
            }
            draws.push_back(draw);
        }
    }

    std::vector<Draw> draws;
};

// The world-space triangles a captured draw shows; every index must name one of its vertices.
inline void AppendDrawnTriangles(std::vector<Triangle>& out, const BatchCaptureDevice::Draw& draw)
{
    for (uint16_t index : draw.indices)
        EXPECT_LT(index, draw.vertices.size()) << "an index past the draw's vertices";
    const std::vector<uint32_t> corners =
        TriangleCorners(draw.indices.data(), uint32_t(draw.indices.size()), draw.range.topology);
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        Triangle triangle;
        for (int c = 0; c < 3; ++c)
            triangle.corners[c] = corners[t + size_t(c)] < draw.vertices.size() ? draw.vertices[corners[t + size_t(c)]]
                                                                                 : BatchVertex{};
        out.push_back(triangle);
    }
}

inline void ExpectSameTriangles(const std::vector<Triangle>& drawn, const std::vector<Triangle>& expected)
{
    ASSERT_FALSE(expected.empty()) << "nothing to compare";
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t t = 0; t < drawn.size(); ++t)
    {
        for (int c = 0; c < 3; ++c)
        {
            const float* a = &drawn[t].corners[c].position[0];
            const float* b = &expected[t].corners[c].position[0];
            for (int k = 0; k < 8; ++k)
                ASSERT_NEAR(a[k], b[k], 1e-4f) << "triangle " << t << ", corner " << c << ", component " << k;
        }
    }
}
} // namespace batch_test
