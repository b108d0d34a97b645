#pragma once
// Issuing the GL draws of a list of draw ranges, and splitting per-instance arrays of batched
// draws into chunks that fit one uniform block. The device's draw operations prepare the draw
// (program, state, barriers) and call these.
//
//   DrawAttributeSourceGLES attributes{program->GetInputChannelMask(), &layout, streams, nullptr, 1, nullptr};
//   DrawBuffersRangesGLES(api, attributes, ranges, 3, indexBuffer, kIndexFormat16, -1, false, stats.draws);
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"

class ApiGLES;
struct DrawBuffersRange;
struct GraphicsCapsGLES;

// Where the vertex inputs of the ranges come from (see BindVertexAttributesGLES).
struct DrawAttributeSourceGLES
{
    uint32_t attributeMask = 0;
    const VertexChannelsInfo* layout = nullptr;
    const VertexStreamGLES* streams = nullptr;
    const uint32_t* strides = nullptr;
    int streamCount = 0;
    const VertexStreamGLES* defaultStream = nullptr;
};

// Draws each range in order. Without base-vertex draws the attributes are bound again from a
// range's base vertex whenever it differs from the previous range's (always for the first), and
// the draw uses base vertex 0. geometryTopology: the topology the program's geometry stage
// expects (-1: none); a range of another topology is reported and drawn. Stereo instancing doubles
// each range's instances. The counters take draw calls, primitives, vertices and one batch.
void DrawBuffersRangesGLES(ApiGLES& api, const DrawAttributeSourceGLES& attributes, const DrawBuffersRange* ranges,
                           int rangeCount, GLuint indexBuffer, int indexFormat, int geometryTopology,
                           bool stereoInstancing, GfxDeviceStats::DrawCounters& counters);

// The primitives count elements of a topology make.
uint64_t PrimitiveCountGLES(int topology, uint64_t count);

// Element counts of the chunks a per-instance array of elementCount elements of elementSize bytes
// is drawn in: each fits the uniform block limit and, where the device limits batch arrays
// (Adreno: 128), that limit.
std::vector<uint32_t> SplitInstanceArrayGLES(uint32_t elementCount, uint32_t elementSize, const GraphicsCapsGLES& caps);
