#pragma once
// One draw as its render encoder had it set up when the draw was encoded: the pass, the pipeline
// and depth-stencil states, the cull mode, the fragment textures and the draw's own counts. A
// device keeps them in order while its draw log is on, so a test compares what a back end drew.
// The pointers identify objects only; nothing is retained.
#include <cstdint>
#include "Platform/Metal/MTLRenderCommandTypes.h"

class MTLBuffer;
class MTLDepthStencilState;
class MTLRenderPipelineState;
class MTLTexture;

constexpr int kMTLDrawRecordTextureSlots = 8;

struct MTLDrawRecord
{
    // The render encoder's number on its device, from 1.
    uint64_t pass = 0;
    // Colour attachment 0 of the pass.
    const MTLTexture* colorTexture = nullptr;
    const MTLRenderPipelineState* pipeline = nullptr;
    const MTLDepthStencilState* depthStencil = nullptr;
    MTLCullMode cullMode = MTLCullModeNone;
    const MTLTexture* fragmentTextures[kMTLDrawRecordTextureSlots] = {};
    MTLPrimitiveType type = MTLPrimitiveTypeTriangle;
    bool indexed = false;
    const MTLBuffer* indexBuffer = nullptr;
    // First vertex, or the index buffer offset in bytes.
    uint64_t start = 0;
    // Vertices or indices.
    uint64_t count = 0;
    uint32_t indexBytes = 0;
    uint64_t instanceCount = 1;
};
