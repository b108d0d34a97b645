#pragma once
// Render pipeline states by combination: programs, vertex layout, attachment formats, blending
// and stream strides are baked into one MTLRenderPipelineState on the first draw that needs the
// combination, and kept in the vertex program's lock-free cache. A failed creation is kept as
// nil and not tried again while the vertex program lives.
//
//   metal::PipeKey key = metal::MakePipeKey();
//   key.vertexProgram = vertex; key.fragmentProgram = fragment; ...
//   MTLRenderPipelineState* state = GetPipelineState(vertex, key);
#include <cstdint>
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalAttachmentFormats.h"

class MTLRenderPipelineState;
class VertexDeclarationMetal;
struct DeviceBlendState;

namespace metal
{
// Hashed and compared as raw bytes: made by MakePipeKey, which zeroes every byte first.
struct PipeKey
{
    GpuProgramMetal* vertexProgram;
    GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const DeviceBlendState* blendState;
    uint64_t fragmentRemap;
    uint16_t attachmentFormatIndex;
    // The buffer index of vertex stream 0.
    uint16_t firstVertexBufferIndex;
    // Bit 0: the vertex program is a tessellation program.
    uint8_t flags;
    // Bytes per vertex of streams 0 to 7: 0 a constant stream, 255 an unused one.
    uint8_t strides[8];
};
static_assert(sizeof(PipeKey) == 56, "pipeline keys are 56 bytes, padding included");

constexpr uint8_t kPipeKeyUnusedStream = 255;
constexpr uint8_t kPipeKeyTessellation = 1;

// Zeroed, the identity remap, every stream unused.
PipeKey MakePipeKey();
// Stream strides from the draw: strides[i] (or the stream's own), kept in one byte each.
void SetPipeKeyStrides(PipeKey& key, const uint32_t* strides, int streamCount);
} // namespace metal

// The state of the key from the vertex program's cache, made on a miss; nil when it cannot be
// made. Owned by the cache: valid while the vertex program lives.
MTLRenderPipelineState* GetPipelineState(GpuProgramMetal* vertexProgram, const metal::PipeKey& key);
// A new state for the key (caller owns it), or nil with the creation message.
MTLRenderPipelineState* CreatePipelineState(const metal::PipeKey& key);
// Engine blend operation and factor to Metal's.
uint32_t GetMetalBlendOperation(uint32_t operation);
uint32_t GetMetalBlendFactor(uint32_t factor);
