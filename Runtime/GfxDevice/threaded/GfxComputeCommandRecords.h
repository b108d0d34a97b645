#pragma once
// The client's compute handle records and the records of the compute commands.
#include <cstdint>
#include "Runtime/GfxDevice/GfxComputeTypes.h"

// What a client constant-buffer handle points at: the real device's buffer (null until the
// render thread has made it) and its size.
struct ClientComputeConstantBuffer
{
    ComputeConstantBufferHandle real;
    uint32_t size = 0;
    uint32_t padding = 0;
};
static_assert(sizeof(ClientComputeConstantBuffer) == 16, "a constant buffer record is 16 bytes");

// The real program of a client program handle (whose object is a ComputeProgramHandle record).
inline ComputeProgramHandle* ClientComputeProgramRecord(ComputeProgramHandle handle)
{
    return static_cast<ComputeProgramHandle*>(handle.object);
}

inline ComputeProgramHandle RealComputeProgramOf(ComputeProgramHandle handle)
{
    return handle.object != nullptr ? *ClientComputeProgramRecord(handle) : ComputeProgramHandle();
}

struct GfxCreateComputeProgramCommand
{
    uint64_t record;     // ComputeProgramHandle* the render thread fills
    uint64_t nameLength; // with its terminating zero; 0 without a name
    uint64_t codeLength;
};
static_assert(sizeof(GfxCreateComputeProgramCommand) == 24, "travels as 24 bytes");

struct GfxResolveComputeProgramResourcesCommand
{
    uint64_t record;
    uint64_t uniforms;
    uint64_t blocks;
    uint64_t resources;
    uint8_t flag;
    uint8_t padding[7];
};
static_assert(sizeof(GfxResolveComputeProgramResourcesCommand) == 40, "travels as 40 bytes");
