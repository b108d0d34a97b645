#pragma once
// Handles of compute programs and compute constant buffers, and the resource bindings of a
// dispatch. What a handle holds is the device's own: callers keep it and hand it back. A null
// handle (object null) stands for no program or buffer.
#include <cstdint>

struct ComputeProgramHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};
static_assert(sizeof(ComputeProgramHandle) == 8, "a compute program handle is 8 bytes");

struct ComputeConstantBufferHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};
static_assert(sizeof(ComputeConstantBufferHandle) == 8, "a constant buffer handle is 8 bytes");

// The most constant buffers one create or destroy call handles.
constexpr int kMaxComputeConstantBuffers = 16;

// The textures, buffers and images a dispatch binds, as four counted groups of parallel arrays;
// the threaded client passes them through. The 8-byte arrays may lie at 4-byte alignment (read
// them with memcpy). As compute shaders fill them:
//   texture*   textures: IDs, dimensions, bind points, sampler bind points
//   buffer*    built-in samplers: descriptions, bind points
//   constant*  read buffers: handles, bind points; wide: run-time words (a counter binding)
//   image*     writable resources: buffer handles, texture IDs, texture dimensions; flags: mip
//              levels; more: bind points (bit 31: a texture is bound); wide: run-time words
struct ComputeResourceBindings
{
    uint32_t textureCount = 0;
    const uint32_t* textureValues[4] = {};
    uint32_t bufferCount = 0;
    const uint32_t* bufferValues[2] = {};
    uint32_t constantCount = 0;
    const uint32_t* constantValues[2] = {};
    const void* constantWideValues = nullptr; // constantCount 8-byte values
    uint32_t imageCount = 0;
    const uint32_t* imageValues[3] = {};
    const uint8_t* imageFlags = nullptr;
    const uint32_t* imageMoreValues = nullptr;
    const void* imageWideValues = nullptr; // imageCount 8-byte values
};

// One uniform of a compute program that lives outside its constant buffers: its name, where the
// device finds it (its own location value), its base type (0 float, 1 int, others unsigned), its
// array size and shape.
struct ComputeUniformParam
{
    int32_t nameIndex = -1;
    int32_t location = -1;
    int32_t type = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 1;
    int32_t colCount = 1;
};
