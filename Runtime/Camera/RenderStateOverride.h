#pragma once
// The states a render loop puts in place of a pass's own when it applies the pass (a shadow or
// replacement draw): each flag bit replaces one state.
//
//   RenderStateOverride override;
//   override.flags = RenderStateOverride::kDepth;
//   override.depth = device.CreateDepthState(depthOff);
//   pass->ApplyPass(key, sheet, context, shader, 0, nullptr, nullptr, &override);
#include <cstdint>

struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

struct RenderStateOverride
{
    enum Flags : uint32_t
    {
        kBlend = 1,
        kRaster = 2,
        kDepth = 4,
        kStencil = 8, // the stencil state and its reference
    };
    uint32_t flags = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int stencilRef = 0;
};
