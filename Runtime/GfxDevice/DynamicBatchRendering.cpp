/*
 * Packs the items into dispatches, each with one vertex chunk, one index chunk and one draw.
 * DrawDynamicBatch fills a single memory block with job descriptions, sizes the chunks from
 * running totals and schedules DynamicBatchGeometryJob, which rebases the indices and transforms
 * the vertices of its items. The totals and the jobs must agree to the index:
 * DynamicBatchOutputIndexCount predicts exactly what CopyBatchIndices writes, so a change to one
 * needs the same change in the other. The block belongs to the jobs once scheduled, while
 * references on the meshes keep the source data alive.
 */
#include "Runtime/GfxDevice/DynamicBatchRendering.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/DynamicBatchLayout.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// An item that would bring a dispatch to this many indices goes to the next dispatch instead. With
// three items of 15000 indices, the first two share a draw (30000) and the third gets its own.
constexpr uint32_t kMaxDispatchIndices = 32000;
constexpr uint32_t kColorAndTexCoordBits = 0xFF8u; // channels 3 to 11
constexpr uint32_t kTexCoordBits = 0xFF0u;         // channels 4 to 11
// Scratch index arrays stay on the stack up to about 2000 bytes.
constexpr uint32_t kStackIndices = 1000;

// The vertex transformation's flags for one mesh of the batch: normals and tangents the meshes
// share are transformed (normals by the inverse transpose under non-uniform scale), the ones the
// shader needs but the meshes lack get constants, a missing colour is written white, and missing
// texture coordinates are zeros.
uint32_t FlagsFor(const SharedMeshData& mesh, uint32_t commonMask, uint32_t missing, uint32_t transformType)
{
    uint32_t flags = 0;
    const bool normal = (commonMask & (1u << kShaderChannelNormal)) != 0;
    if (normal)
        flags |= kTransformVerticesNormal;
    if (commonMask & (1u << kShaderChannelTangent))
    {
        flags |= kTransformVerticesTangent;
        // This mesh has a normal that the batch does not take because other meshes lack it. The
        // tangent then has to be found behind a normal that is not itself transformed.
        if (!normal && (mesh.m_VertexData.GetChannelMask() & (1u << kShaderChannelNormal)) != 0)
            flags |= kTransformVerticesTangentAfterNormal;
    }
    if (missing & (1u << kShaderChannelNormal))
        flags |= kTransformVerticesConstantNormal;
    // The flag only asks for a colour; the white itself is the 0xFFFFFFFF that the geometry job
    // passes to TransformBatchVertices.
    if (missing & (1u << kShaderChannelColor))
        flags |= kTransformVerticesColor;
    if (missing & kTexCoordBits)
        flags |= kTransformVerticesZeroPadding;
    if (missing & (1u << kShaderChannelTangent))
        flags |= kTransformVerticesConstantTangent;
    if (normal && (transformType & kTransformNonUniformScale) != 0)
        flags |= kTransformVerticesInverseTranspose;
    return flags;
}

// Where the colour and texture-coordinate channels the batch takes lie in the mesh's vertices.
uint64_t LayoutFor(const SharedMeshData& mesh, uint32_t commonMask)
{
    const VertexData& data = mesh.m_VertexData;
    const uint64_t positionStride = data.GetStream(0).stride;
    const uint32_t others = commonMask & kColorAndTexCoordBits;
    // A size field of 0 makes TransformBatchVertices pass no second source pointer, so only the
    // position stride matters.
    if (others == 0)
        return positionStride << 48;
    // The channels are taken as one block from the lowest to the highest set bit, so they must lie
    // in ascending order in one stream. For channels 3 and 4, others is 0x18, low is 3 and high is
    // 4; with a 4-byte colour at offset 24 and two floats at 28, the block begins at 24, ends at
    // 36 and has size 12.
    const int low = std::countr_zero(others);
    const int high = 31 - std::countl_zero(others);
    const ChannelInfo& first = data.GetChannels().channels[low];
    const ChannelInfo& last = data.GetChannels().channels[high];
    const uint32_t begin = first.offset;
    const uint32_t end = last.offset + GetVertexFormatSize(last.format) * uint32_t(last.GetDimension());
    const StreamInfo& stream = data.GetStream(first.stream < kMaxVertexStreams ? first.stream : 0);
    const uint64_t size = end > begin ? end - begin : 0;
    // The stream stride is not masked here, so it must stay below 256 or it would run into the
    // position stride above it. TransformBatchVertices unpacks the same bit positions.
    return (positionStride << 48) | (uint64_t(stream.stride) << 40) | ((size & 0xFF) << 32) |
           uint64_t(stream.offset + begin);
}

// The job block of one dispatch: the set the device is handed, the job descriptors, the jobs.
struct DispatchBlock
{
    DynamicVBOGeometryJob* descriptors;
    DynamicBatchJob* jobs;
};

// Makes one allocation for all three parts, so that a single free releases them. The descriptors
// and jobs are left uninitialised; the caller must fill every one it counts before scheduling.
DispatchBlock AllocateDispatch(int jobCount)
{
    // Rounding up to 16 keeps the part that follows aligned: a 24-byte header would take 32 bytes.
    // SetOf repeats this sum and must stay the same.
    const size_t headerSize = (sizeof(DynamicVBOGeometryJobSet) + 15) & ~size_t(15);
    const size_t descriptorsSize = ((sizeof(DynamicVBOGeometryJob) * size_t(jobCount)) + 15) & ~size_t(15);
    uint8_t* block = static_cast<uint8_t*>(
        TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, headerSize + descriptorsSize + sizeof(DynamicBatchJob) * size_t(jobCount), 16));
    DispatchBlock out;
    out.descriptors = reinterpret_cast<DynamicVBOGeometryJob*>(block + headerSize);
    out.jobs = reinterpret_cast<DynamicBatchJob*>(block + headerSize + descriptorsSize);
    // The set lies at the very start of the block, which is why its address can later be passed to
    // the free function.
    DynamicVBOGeometryJobSet* set = reinterpret_cast<DynamicVBOGeometryJobSet*>(block);
    set->jobs = out.descriptors;
    set->userData = out.jobs;
    return out;
}

// Steps back from the descriptors by the rounded header size to reach the start of the block.
DynamicVBOGeometryJobSet* SetOf(const DispatchBlock& block)
{
    return reinterpret_cast<DynamicVBOGeometryJobSet*>(
        reinterpret_cast<uint8_t*>(block.descriptors) -
        ((sizeof(DynamicVBOGeometryJobSet) + 15) & ~size_t(15)));
}
} // namespace

// A strip is rounded up to even even when it is the first: 5 indices give 6 at the start of a
// batch and 8 later. For quads, indices beyond the last whole quad are dropped, so 10 indices give
// 12.
uint32_t DynamicBatchOutputIndexCount(int32_t topology, uint32_t indexCount, bool firstInBatch)
{
    if (topology == kPrimitiveQuads)
        return indexCount / 4 * 6;
    if (topology == kPrimitiveTriangleStrip)
        return indexCount == 0 ? 0 : ((indexCount + 1) & ~1u) + (firstInBatch ? 0 : 2);
    return indexCount;
}

uint32_t CopyBatchIndices(uint16_t* destination, const void* source, uint32_t byteOffset, uint32_t count,
                          uint32_t firstVertex, uint32_t baseVertex, bool strip)
{
    if (count == 0)
        return 0;
    const uint16_t* in = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(source) + byteOffset);
    // The difference may wrap below zero, and the cast to 16 bits still gives the right index.
    // With firstVertex 100 and baseVertex 40, an index of 105 becomes 45.
    const uint32_t d = baseVertex - firstVertex;
    uint16_t* out = destination;
    // Reads destination[-1], so a strip with a baseVertex other than 0 needs an index already
    // written just before it. Strip 0, 1, 2 placed at vertex 4 after one that ended in 3 comes out
    // as 3, 4, 4, 5, 6, 6.
    if (strip && baseVertex != 0)
    {
        // Two degenerate triangles join this strip to the one before.
        const uint16_t previous = destination[-1];
        *out++ = previous;
        *out++ = uint16_t(in[0] + d);
    }
    uint32_t i = 0;
    for (; i + 1 < count; i += 2)
    {
        out[0] = uint16_t(in[i] + d);
        out[1] = uint16_t(in[i + 1] + d);
        out += 2;
    }
    if (i < count)
        *out++ = uint16_t(in[i] + d);
    // An even length keeps the next strip starting on an even position, where its triangles face
    // the same way as they did alone.
    if (strip && (count & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

uint32_t TransformBatchVertices(uint8_t* destination, uint32_t outputStride, const Matrix4x4f& world,
                                const uint8_t* vertices, uint32_t firstVertex, uint32_t vertexCount, uint64_t layout,
                                uint32_t flags, uint32_t color)
{
    const uint32_t positionStride = uint32_t(layout >> 48) & 0xFF;
    const uint32_t otherStride = uint32_t(layout >> 40) & 0xFF;
    const uint32_t otherSize = uint32_t(layout >> 32) & 0xFF;
    const uint32_t otherOffset = uint32_t(layout);
    // Positions are read from the start of the vertex data with no stream offset, whereas the
    // other channels carry theirs in the layout word.
    const uint8_t* positions = vertices + size_t(firstVertex) * positionStride;
    const uint8_t* others = otherSize != 0 ? vertices + otherOffset + size_t(firstVertex) * otherStride : nullptr;
    // Flags take the low half of the word and the colour the high half.
    const uint64_t word = uint64_t(flags) | (uint64_t(color) << 32);
    // When the transformed vertex fills the output stride exactly, the whole mesh goes through in
    // one call; otherwise the slower loop below places each vertex by itself.
    if (TransformVerticesOutputStride(flags, otherSize, others != nullptr) == outputStride)
    {
        TransformVertices(destination, world, vertexCount, positions, positionStride, others, otherStride, otherSize,
                          word);
        return vertexCount;
    }
    // A layout the dense output does not fill (several missing texture coordinates, extra bytes
    // that are no whole words): vertex by vertex, the rest of each zeroed.
    const uint32_t written = TransformVerticesOutputStride(flags, otherSize, others != nullptr);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* out = destination + size_t(v) * outputStride;
        // A vertex that would overrun its slot is written as zeros instead, so neighbouring
        // vertices stay intact. The full vertexCount is still returned, which keeps the caller's
        // write position in step.
        if (written > outputStride)
        {
            std::memset(out, 0, outputStride);
            continue;
        }
        TransformVertices(out, world, 1, positions + size_t(v) * positionStride, positionStride,
                          others != nullptr ? others + size_t(v) * otherStride : nullptr, otherStride, otherSize, word);
        std::memset(out + written, 0, outputStride - written);
    }
    return vertexCount;
}

// Finds its descriptor and its item list under the same jobIndex, then walks the items with
// running output pointers. It touches no state shared with other jobs, so the jobs of a dispatch
// can run in any order.
void DynamicBatchGeometryJob(void* data, unsigned int jobIndex)
{
    const DynamicVBOGeometryJobSet& set = *static_cast<const DynamicVBOGeometryJobSet*>(data);
    const DynamicVBOGeometryJob& descriptor = set.jobs[jobIndex];
    const DynamicBatchJob& job = static_cast<const DynamicBatchJob*>(set.userData)[jobIndex];
    // Without both write pointers there is no chunk memory to fill, and the job leaves without
    // output.
    if (descriptor.vertexWrite == nullptr || descriptor.indexWrite == nullptr || job.itemCount == 0)
        return;
    const bool quads = job.topology == kPrimitiveQuads;
    const bool strip = job.topology == kPrimitiveTriangleStrip;
    uint16_t stackScratch[kStackIndices];
    dynamic_array<uint16_t> heapScratch(kMemTempAlloc);
    uint16_t* scratch = stackScratch;
    if (quads)
    {
        // The scratch array is sized once for the largest item and reused by the others. The stack
        // array holds 166 quads (996 indices); a larger item moves the scratch to the heap.
        uint32_t largest = 0;
        for (uint32_t i = 0; i < job.itemCount; ++i)
            largest = std::max(largest, job.items[i].indexCount / 4 * 6);
        if (largest > kStackIndices)
        {
            heapScratch.resize_uninitialized(largest);
            scratch = heapScratch.data();
        }
    }
    uint8_t* vertexOut = static_cast<uint8_t*>(descriptor.vertexWrite);
    uint16_t* indexOut = static_cast<uint16_t*>(descriptor.indexWrite);
    // Index values count from the start of the dispatch's chunk, but vertexWrite must already
    // point at this job's own part, since firstOutputVertex is not added to it.
    uint32_t outputVertex = job.firstOutputVertex;
    for (uint32_t i = 0; i < job.itemCount; ++i)
    {
        const DynamicBatchItem& item = job.items[i];
        if (item.indices != nullptr)
        {
            if (quads)
            {
                const uint32_t quadCount = item.indexCount / 4;
                for (uint32_t q = 0; q < quadCount; ++q)
                {
                    const uint16_t* in = item.indices + q * 4;
                    uint16_t* out = scratch + q * 6;
                    // Quad 0, 1, 2, 3 becomes triangles 0, 1, 2 and 0, 2, 3, which keep its
                    // winding. The values are still the mesh's own; CopyBatchIndices rebases them
                    // afterwards.
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = in[0];
                    out[4] = in[2];
                    out[5] = in[3];
                }
                indexOut += CopyBatchIndices(indexOut, scratch, 0, quadCount * 6, item.firstVertex, outputVertex, false);
            }
            else
                indexOut +=
                    CopyBatchIndices(indexOut, item.indices, 0, item.indexCount, item.firstVertex, outputVertex, strip);
        }
        vertexOut += size_t(TransformBatchVertices(vertexOut, job.stride, item.world, item.vertices, item.firstVertex,
                                                   item.vertexCount, item.layout, item.flags, 0xFFFFFFFFu)) *
                     job.stride;
        // Advances after the item's indices were rebased, because they refer to the vertices just
        // written.
        outputVertex += item.vertexCount;
    }
}

// The set is the first part of its block, so this also frees the descriptors and jobs.
void FreeDynamicBatchJobData(void* data)
{
    TEVRA_FREE(kMemTempJobAlloc, data);
}

void DrawDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderBatchItem* items, int itemCount,
                      uint32_t channelMask, uint32_t commonMask, const VertexChannelsInfo& firstMeshChannels,
                      int32_t topology)
{
    if (items == nullptr || itemCount <= 0)
        return;
    const uint32_t missing = channelMask & ~commonMask;
    VertexChannelsInfo layout;
    const uint32_t stride = BuildDynamicBatchLayout(layout, firstMeshChannels, commonMask, missing, channelMask);
    VertexDeclaration* declaration = device.GetCachedVertexDeclaration(layout, 1);
    // Aims at one job per worker thread but not below 4000 indices, so that small jobs do not cost
    // more than they save. Four threads give 8000; sixteen would give 2000 and are raised to 4000.
    const uint32_t jobIndexTarget =
        std::max<uint32_t>(4000, kMaxDispatchIndices / uint32_t(std::max(1, GetJobQueueThreadCount())));
    const bool strip = topology == kPrimitiveTriangleStrip;

    // Collects one reference per run of items with the same mesh, over all dispatches. Meshes A,
    // A, B, A give three entries; A is then referenced twice and released twice, so the counts
    // balance.
    dynamic_array<const SharedMeshData*> referenced(kMemTempAlloc);
    int next = 0;
    while (next < itemCount)
    {
        // Each job holds at least one item, so no more jobs than remaining items are ever needed.
        const int jobLimit = std::min(itemCount - next, kDynamicBatchJobsPerDispatch);
        DispatchBlock block = AllocateDispatch(jobLimit);
        int jobCount = 0;
        bool open = false;
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        // Fixes the output size of the current job. The sums over all descriptors must equal
        // vertexTotal and indexTotal, the sizes of the chunks the jobs share.
        auto closeJob = [&]() {
            DynamicBatchJob& job = block.jobs[jobCount];
            DynamicVBOGeometryJob& descriptor = block.descriptors[jobCount];
            uint32_t vertices = 0;
            uint32_t indices = 0;
            for (uint32_t i = 0; i < job.itemCount; ++i)
            {
                vertices += job.items[i].vertexCount;
                indices += DynamicBatchOutputIndexCount(topology, job.items[i].indexCount,
                                                        job.firstOutputVertex == 0 && i == 0);
            }
            descriptor = DynamicVBOGeometryJob{nullptr, nullptr, vertices, indices, stride, 2};
            ++jobCount;
            open = false;
        };
        for (; next < itemCount; ++next)
        {
            const RenderBatchItem& entry = items[next];
            if (entry.nodeIndex >= queue.GetNodeCount())
                continue;
            const RenderNode& node = queue.GetNodes()[entry.nodeIndex];
            const MeshRenderingData* meshData = GetMeshRenderingData(node);
            const SharedMeshData* mesh = meshData != nullptr ? meshData->mesh : nullptr;
            const SubMesh* subMesh = mesh != nullptr ? mesh->GetSubMeshClamped(entry.subMeshIndex) : nullptr;
            // Indices that lie beyond the mesh's index bytes cannot be read: such an item is not drawn.
            if (subMesh == nullptr || subMesh->vertexCount == 0 ||
                uint64_t(subMesh->firstByte) + 2ull * subMesh->indexCount > mesh->m_IndexBuffer.size())
                continue;
            const uint32_t outIndices = DynamicBatchOutputIndexCount(topology, subMesh->indexCount, vertexTotal == 0);
            if (outIndices == 0)
                continue;
            // Leaves without advancing next, so this item opens the following dispatch. An item
            // that is first in its dispatch is accepted whatever its size; otherwise one above the
            // limit would be put off for ever.
            if (indexTotal + outIndices >= kMaxDispatchIndices && indexTotal > 0)
            {
                if (open)
                    closeJob();
                break;
            }
            if (!open)
            {
                if (jobCount == jobLimit)
                    break;
                DynamicBatchJob& job = block.jobs[jobCount];
                job.topology = topology;
                job.firstOutputVertex = vertexTotal;
                job.channelMask = channelMask;
                job.stride = stride;
                job.itemCount = 0;
                open = true;
            }
            if (referenced.empty() || referenced.back() != mesh)
            {
                // The jobs read the mesh's memory after this function moves on, so the mesh must
                // not be freed before they are done.
                const_cast<SharedMeshData*>(mesh)->AddRef();
                referenced.push_back(mesh);
            }
            DynamicBatchJob& job = block.jobs[jobCount];
            DynamicBatchItem& item = job.items[job.itemCount++];
            item.world = node.transformInfo.worldMatrix;
            item.indices = reinterpret_cast<const uint16_t*>(mesh->m_IndexBuffer.data() + subMesh->firstByte);
            item.vertices = mesh->m_VertexData.GetDataPtr();
            item.indexCount = subMesh->indexCount;
            item.firstVertex = subMesh->firstVertex;
            item.vertexCount = subMesh->vertexCount;
            item.layout = LayoutFor(*mesh, commonMask);
            item.flags = FlagsFor(*mesh, commonMask, missing, node.transformInfo.transformType);
            vertexTotal += subMesh->vertexCount;
            indexTotal += outIndices;
            uint32_t jobIndices = 0;
            for (uint32_t i = 0; i < job.itemCount; ++i)
                jobIndices += DynamicBatchOutputIndexCount(topology, job.items[i].indexCount,
                                                           job.firstOutputVertex == 0 && i == 0);
            // The test comes after the item is added, so a job can exceed the target by part of
            // its last item.
            if (jobIndices >= jobIndexTarget || job.itemCount == uint32_t(kDynamicBatchItemsPerJob))
            {
                closeJob();
                // Strips are joined across items, so a strip batch keeps one job per dispatch.
                if (strip)
                {
                    // The break skips the loop's own increment; without this step the item would
                    // be drawn again in the next dispatch.
                    ++next;
                    break;
                }
            }
        }
        if (open)
            closeJob();
        // Every remaining item was skipped, so next has reached itemCount and the outer loop ends.
        // Nothing was scheduled to free the block, so it is freed here.
        if (jobCount == 0)
        {
            FreeDynamicBatchJobData(SetOf(block));
            continue;
        }
        DynamicVBO& vbo = device.GetDynamicVBO();
        const DynamicVBOBufferDesc vertexChunk = vbo.AllocateBufferChunk(kDynamicVBOVertices, vertexTotal, stride);
        const DynamicVBOBufferDesc indexChunk = vbo.AllocateBufferChunk(kDynamicVBOIndices, indexTotal, 2);
        const uint32_t slot = GetGeometryJobTasks().ReserveJobSlot();
        // The jobs own the block from here; their clean-up frees it.
        device.ScheduleDynamicVBOGeometryJobs(slot, &DynamicBatchGeometryJob, &FreeDynamicBatchJobData, nullptr,
                                              SetOf(block), jobCount, &vertexChunk, &indexChunk);
        // The vertices are already in world space, and any other matrix would move them a second
        // time.
        device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        DrawBuffersRange range;
        // The jobs have turned quads into triangles. The range's start fields stay 0 because the
        // indices were rebased to the start of the chunk.
        range.topology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
        range.indexCount = indexTotal;
        range.vertexCount = vertexTotal;
        device.DrawBuffersWithJobFence(&vertexChunk, stride, &indexChunk, 2, slot, &range, 1, declaration);
    }
    // The meshes outlive the jobs: on a threaded device the references drop on the render
    // thread, after the jobs written before.
    for (const SharedMeshData* mesh : referenced)
        device.ReleaseSharedGeometryData(mesh);
}
