#pragma once
// Depth-stencil states of the Metal device: the key a draw builds from the interned depth and
// stencil states, the depth attachment and the projection flag, and the Metal settings a state
// made for the key carries. The device renders with reversed depth (1 near, 0 far), so the depth
// test swaps less and greater.
//
//   DepthStencilKeyMetal key; // every byte zero
//   key.depthState = m_CurrentDepthState; key.hasDepth = 1; ...
//   const MetalDepthStencilSettings settings = GetMetalDepthStencilSettings(key);
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Platform/Metal/MTLDepthStencilTypes.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/Serialize/GfxDoubleCache.h"

// Hashed and compared as bytes: every byte, padding included, starts at zero.
struct DepthStencilKeyMetal
{
    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    uint8_t invertProjection = 0; // the device's projection-inversion flag
    uint8_t hasDepth = 0;         // the depth attachment has a pixel format
    uint8_t hasStencil = 0;       // the depth attachment's format carries stencil
    uint8_t unused[5] = {};
};
static_assert(sizeof(DepthStencilKeyMetal) == 24, "the key has no hidden padding");

// The empty key fills every byte with 0xFE; the deleted key fills the fields with 0xFF and
// leaves the bytes after them at 0xFE.
struct DepthStencilKeyMetalEmptyDeleted : GfxDoubleCacheDefaultEmptyDeletedGenerator<DepthStencilKeyMetal>
{
    static DepthStencilKeyMetal Deleted()
    {
        DepthStencilKeyMetal key = Filled(0xFE);
        memset(static_cast<void*>(&key), 0xFF, offsetof(DepthStencilKeyMetal, unused));
        return key;
    }
};

// Device-layer compare functions (0 disabled, 1 never ... 8 always) and stencil operations.
MTLCompareFunction GetMetalStencilCompareFunction(uint32_t function);
// The depth test under reversed depth.
MTLCompareFunction GetMetalDepthCompareFunction(uint32_t function);
MTLStencilOperation GetMetalStencilOperation(uint32_t operation);

struct MetalStencilFaceSettings
{
    MTLCompareFunction compare = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailure = MTLStencilOperationKeep;
    MTLStencilOperation depthFailure = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPass = MTLStencilOperationKeep;
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
};

// What the depth-stencil descriptor of a key is set to.
struct MetalDepthStencilSettings
{
    MTLCompareFunction depthCompare = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // Faces without a stencil descriptor keep Metal's defaults.
    bool hasFrontStencil = false;
    bool hasBackStencil = false;
    MetalStencilFaceSettings front;
    MetalStencilFaceSettings back;
};

// Stencil faces are used only with a stencil state on a format that carries stencil, each face
// when its compare function is not 0 (disabled); depth writes need a depth buffer.
MetalDepthStencilSettings GetMetalDepthStencilSettings(const DepthStencilKeyMetal& key);
