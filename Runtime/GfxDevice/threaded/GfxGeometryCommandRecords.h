#pragma once
// The fixed records of the drawing and geometry-job commands, written by the client and read in
// place by the worker. Their sizes are part of the command format.
#include <cstdint>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

// DrawBuffers: then the vertex-buffer addresses, the strides when given, and the ranges.
struct GfxDrawBuffersCommand
{
    uint64_t indexBuffer;
    uint8_t indexStride;
    uint8_t hasStrides;
    uint16_t streamCount;
    uint32_t rangeCount;
    uint64_t declaration;
};
static_assert(sizeof(GfxDrawBuffersCommand) == 24, "command format");

// DrawBuffersIndirect: then the vertex-buffer addresses and, when given, the strides.
struct GfxDrawBuffersIndirectCommand
{
    uint64_t indexBuffer;
    uint8_t indexStride;
    uint8_t hasStrides;
    uint16_t streamCount;
    uint32_t reserved;
    uint64_t declaration;
    uint32_t arguments;
    uint32_t argumentsOffset;
    int32_t reserved2;
    uint32_t padding;
};
static_assert(sizeof(GfxDrawBuffersIndirectCommand) == 40, "command format");

struct GfxReserveSharedGeometryBufferCommand
{
    int32_t kind;
    uint32_t padding;
    uint64_t elementCount;
    int32_t stride;
    uint32_t padding2;
};
static_assert(sizeof(GfxReserveSharedGeometryBufferCommand) == 24, "command format");

struct GfxBeginDynamicBatchingCommand
{
    uint32_t shaderChannels;
    uint32_t channelsInDynamicVBO;
    uint32_t stride;
    uint32_t padding;
    uint64_t channelInfo;
    uint64_t vertexCount;
    uint64_t indexCount;
    uint32_t topology;
    uint32_t padding2;
};
static_assert(sizeof(GfxBeginDynamicBatchingCommand) == 48, "command format");

// DynamicBatchMesh: the matrix, then the other arguments packed without padding (the vertex data
// at 64, the first vertex and count at 72 and 76, the indices at 80, their count at 88, the
// layout word at 92, flags and colour at 100 and 104).
struct GfxDynamicBatchMeshCommand
{
    alignas(8) uint8_t bytes[112];
};
static_assert(sizeof(GfxDynamicBatchMeshCommand) == 112, "command format");

// ScheduleGeometryJobs: then count 48-byte job records.
struct GfxScheduleGeometryJobsCommand
{
    uint64_t function;
    int32_t count;
    uint32_t padding;
};
static_assert(sizeof(GfxScheduleGeometryJobsCommand) == 16, "command format");

// ScheduleDynamicVBOGeometryJobs: the arguments; an absent chunk is all zeros.
struct GfxScheduleDynamicVBOJobsCommand
{
    uint32_t slot;
    uint32_t padding;
    uint64_t function;
    uint64_t combine;
    uint64_t notify;
    uint64_t set;
    int32_t count;
    uint32_t padding2;
    DynamicVBOBufferDesc vertexChunk;
    DynamicVBOBufferDesc indexChunk;
};
static_assert(sizeof(GfxScheduleDynamicVBOJobsCommand) == 112, "command format");

// DrawBuffersWithJobFence: then rangeCount ranges of 32 bytes.
struct GfxDrawBuffersWithJobFenceCommand
{
    DynamicVBOBufferDesc vertexChunk;
    DynamicVBOBufferDesc indexChunk;
    uint32_t vertexStride;
    uint32_t indexStride;
    uint32_t slot;
    uint32_t padding;
    uint32_t rangeCount;
    uint32_t padding2;
    uint64_t declaration;
};
static_assert(sizeof(GfxDrawBuffersWithJobFenceCommand) == 96, "command format");

// Whether a chunk travelled (an absent one is all zeros).
inline bool IsChunkGiven(const DynamicVBOBufferDesc& chunk)
{
    return chunk.buffer != nullptr || chunk.count != 0 || chunk.writePointer != nullptr;
}
