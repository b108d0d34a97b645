#pragma once
// Dynamic batching of small meshes: the vertices of a run of mesh render nodes are moved into
// world space on the CPU, in geometry jobs, and written with their rebased indices into one chunk
// of the device's dynamic buffer, which is drawn with one call. Batch rendering
// (MeshBatchRendering.h) finds the runs; this draws them.
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;
struct RenderBatchItem;
class RenderNodeQueue;

// Items of one geometry job and jobs of one dispatch (one chunk, one draw).
inline constexpr int kDynamicBatchItemsPerJob = 64;
inline constexpr int kDynamicBatchJobsPerDispatch = 88;

// One item of a job: where its indices and vertices are read and how they are transformed.
struct DynamicBatchItem
{
    Matrix4x4f world;
    // The sub-mesh's first index; null when that lies beyond the index buffer.
    const uint16_t* indices;
    const uint8_t* vertices;
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    // Stream-0 stride (bits 48-55), the colour and texture-coordinate channels' stride (40-47),
    // their size (32-39) and their byte offset in the vertex data (0-31).
    uint64_t layout;
    uint32_t flags; // BatchTransformFlags
};

// One geometry job: its items write vertices from firstOutputVertex on.
struct DynamicBatchJob
{
    int32_t topology;
    uint32_t firstOutputVertex;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t itemCount;
    DynamicBatchItem items[kDynamicBatchItemsPerJob];
};

// Draws the items (two or more, already found batchable together) as dynamic batches.
// channelMask: the widened channels of the pass; commonMask: those the meshes have;
// firstMeshChannels: the formats of the first mesh.
void DrawDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderBatchItem* items, int itemCount,
                      uint32_t channelMask, uint32_t commonMask, const VertexChannelsInfo& firstMeshChannels,
                      int32_t topology);

// The geometry-job body (data: the dispatch's DynamicVBOGeometryJobSet) and its clean-up.
void DynamicBatchGeometryJob(void* data, unsigned int jobIndex);
void FreeDynamicBatchJobData(void* data);

// Copies count 16-bit indices from source + byteOffset, rebased from firstVertex to baseVertex.
// A strip that does not start the buffer (baseVertex not 0) is joined to the previous one with a
// repeat of the last index written and of its own first index; a strip of odd length repeats its
// last index, keeping the winding. Returns the indices written.
uint32_t CopyBatchIndices(uint16_t* destination, const void* source, uint32_t byteOffset, uint32_t count,
                          uint32_t firstVertex, uint32_t baseVertex, bool strip);
// Writes the item's vertices in the output layout (outputStride bytes each); returns the count.
uint32_t TransformBatchVertices(uint8_t* destination, uint32_t outputStride, const Matrix4x4f& world,
                                const uint8_t* vertices, uint32_t firstVertex, uint32_t vertexCount, uint64_t layout,
                                uint32_t flags, uint32_t color);
// The indices an item adds to a batch of the topology: quads become two triangles each, and a
// strip that is not the batch's first is rounded up to even and gets its two joining indices.
uint32_t DynamicBatchOutputIndexCount(int32_t topology, uint32_t indexCount, bool firstInBatch);
