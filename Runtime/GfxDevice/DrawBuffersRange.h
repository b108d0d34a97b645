#pragma once
// One range of a DrawBuffers call: which indices (or vertices, without an index buffer) to draw
// and how many instances of them. An instance count of 0 draws once without instancing.
#include <cstdint>

struct DrawBuffersRange
{
    // A GfxPrimitiveType.
    int32_t topology = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t baseInstance = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32, "draw ranges are 32 bytes");
