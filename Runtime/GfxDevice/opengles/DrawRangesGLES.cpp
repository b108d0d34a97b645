/*
 * Sends a list of draw ranges to GL one by one and adds up the statistics, and separately works
 * out how many array elements go into each chunk of a batched instanced draw. For a range, the
 * base vertex is settled first, then the instance count, then the indexed or plain draw is issued,
 * and last the counters grow by what was drawn. Program and render state must already be set,
 * since only vertex attributes and the index buffer are bound here.
 */
#include "Runtime/GfxDevice/opengles/DrawRangesGLES.h"
#include <algorithm>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

uint64_t PrimitiveCountGLES(int topology, uint64_t count)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return count / 3;
        case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
        // Four vertices make a quad, counted as two triangles; clearing the lowest bit drops an
        // unfinished quad. With 10 vertices, 10 / 2 = 5 becomes 4 triangles, that is two whole
        // quads.
        case kPrimitiveQuads: return (count / 2) & ~static_cast<uint64_t>(1);
        case kPrimitiveLines: return count / 2;
        case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
        case kPrimitivePoints: return count;
        default: return 0;
    }
}

void DrawBuffersRangesGLES(ApiGLES& api, const DrawAttributeSourceGLES& attributes, const DrawBuffersRange* ranges,
                           int rangeCount, GLuint indexBuffer, int indexFormat, int geometryTopology,
                           bool stereoInstancing, GfxDeviceStats::DrawCounters& counters)
{
    if (ranges == nullptr || rangeCount <= 0)
        return;
    const bool baseVertexDraws = api.GetCaps().glesCaps.hasBaseVertexDraw;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        int32_t baseVertex = range.baseVertex;
        if (!baseVertexDraws)
        {
            if ((i == 0 || range.baseVertex != ranges[i - 1].baseVertex) && attributes.layout != nullptr)
                BindVertexAttributesGLES(api, attributes.attributeMask, *attributes.layout, attributes.streams,
                                         attributes.strides, attributes.streamCount, range.baseVertex,
                                         attributes.defaultStream);
            // The attribute pointers already start at the range's base vertex, so passing it on
            // again would apply the offset twice.
            baseVertex = 0;
        }
        if (geometryTopology >= 0 && range.topology != geometryTopology)
            TEVRA_LOG_ERROR("The given primitive topology does not match with the topology expected by the geometry shader");
        uint32_t instances = range.instanceCount;
        // An instance count of 0 stands for a plain draw, so doubling alone would lose the second
        // eye: 0 becomes 2, and 3 becomes 6.
        if (stereoInstancing)
            instances = instances == 0 ? 2 : instances * 2;
        if (indexBuffer != 0)
        {
            api.BindElementArrayBuffer(indexBuffer);
            api.DrawElements(range.topology, range.firstIndexByte, static_cast<GLsizei>(range.indexCount), baseVertex,
                             static_cast<GLsizei>(instances), indexFormat);
        }
        else
            api.DrawArrays(range.topology, static_cast<GLint>(range.firstVertex), static_cast<GLsizei>(range.vertexCount),
                           static_cast<GLsizei>(instances));
        // A plain draw still puts its geometry on screen once, so 0 instances count as 1.
        const uint64_t n = instances == 0 ? 1 : instances;
        const uint64_t count = indexBuffer != 0 ? range.indexCount : range.vertexCount;
        ++counters.drawCalls;
        counters.triangles += n * PrimitiveCountGLES(range.topology, count);
        counters.vertices += n * range.vertexCount;
        if (i == 0)
            ++counters.batches;
    }
}

std::vector<uint32_t> SplitInstanceArrayGLES(uint32_t elementCount, uint32_t elementSize, const GraphicsCapsGLES& caps)
{
    std::vector<uint32_t> chunks;
    if (elementCount == 0 || elementSize == 0)
        return chunks;
    // Without a reported block limit, the whole array goes into one chunk unless the batch limit
    // below is smaller.
    uint32_t perChunk = caps.maxUniformBlockSize > 0 ? static_cast<uint32_t>(caps.maxUniformBlockSize) / elementSize
                                                     : elementCount;
    if (caps.batchArrayLimit > 0)
        perChunk = std::min(perChunk, static_cast<uint32_t>(caps.batchArrayLimit));
    // A chunk size of 0 must not reach the loop, as left would never shrink.
    FAIL_IF_V(perChunk == 0, chunks, "OpenGL ES: instance elements of %u bytes do not fit a uniform block of %d",
              elementSize, caps.maxUniformBlockSize);
    // With 64-byte elements, a 16384-byte block and a batch limit of 128, 300 elements give
    // min(256, 128) = 128 per chunk, so 128, 128 and 44.
    for (uint32_t left = elementCount; left > 0; left -= std::min(left, perChunk))
        chunks.push_back(std::min(left, perChunk));
    return chunks;
}
