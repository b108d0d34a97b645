#pragma once
// The Metal fields of a render surface and the textures it renders into: the main texture
// (multisampled with 2 or more samples), a single-sample resolve texture, the stencil references
// of depth formats that carry stencil, re-creation at a scaled size for dynamic resolution, and
// the sample counts the device supports.
//
//   RenderSurfaceMetal* surface = AsMetalSurface(base);
//   CreateColorSurfaceTextures(device, *surface, kFormatRGBA8_UNorm, 0, 0, osVersion);
#include <cstdint>
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class MTLDevice;
class MTLTexture;

// Creation-flag bits the Metal surfaces read besides RenderSurfaceFlags.
constexpr uint32_t kMetalSurfaceKeepSRGB = 1u << 2;
constexpr uint32_t kMetalSurfaceRandomWrite = 1u << 4;
constexpr uint32_t kMetalSurfaceGenerateMips = 1u << 7;
constexpr uint32_t kMetalSurfaceNoResolve = 1u << 14;
// Render-flag bit: render at one sample, straight into the resolve texture.
constexpr uint32_t kMetalSurfaceRenderSingleSample = 1u << 2;

// Every surface record of the Metal device (colour and depth share one layout). Zeroed by the
// device layer's allocation; textures are retained by the record that holds them.
class RenderSurfaceMetal : public RenderSurfaceBase
{
public:
    MTLTexture* mainTexture;
    MTLTexture* resolveTexture;
    // Set when a resize re-created the textures: the next pass that would not load clears them.
    uint8_t contentsLost;
    uint8_t stencilContentsLost;
    // A stencil texture existed before the last resize.
    uint8_t hadStencil;
    // The back buffer still waits for this frame's drawable.
    uint8_t awaitingDrawable;
    uint32_t renderFlags;
    MTLTexture* stencilTexture;
    MTLTexture* stencilResolveTexture;
    int32_t depthFormat;
    GraphicsFormat colorFormat;
};

inline RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// 1 to 4 samples; 4 when the device cannot render the count asked for.
int GetSupportedSampleCount(const MTLDevice* device, int count);
// Applies the supported count to the surface.
void ValidateSampleCount(const MTLDevice* device, RenderSurfaceMetal& surface);
// Width and height 0: the surface's own (scaled) size. False when no main texture could be made.
// osVersion decides the formats that came with later systems.
bool CreateColorSurfaceTextures(MTLDevice* device, RenderSurfaceMetal& surface, GraphicsFormat format, int width,
                                int height, int osVersion);
bool CreateDepthSurfaceTextures(MTLDevice* device, RenderSurfaceMetal& surface, int depthFormat, int width, int height,
                                int osVersion);
// The single-sample depth texture a surface rendered at one sample draws into.
void CreateSingleSampleDepthTexture(MTLDevice* device, RenderSurfaceMetal& surface, int depthFormat, int osVersion);
void ReleaseSurfaceTextures(RenderSurfaceMetal& surface);
// Retains the textures of a record copied from another, so each record holds its own references.
void RetainSurfaceTextures(RenderSurfaceMetal& surface);
// Describes a display's surface by the textures the shell made for it: the texture (retained)
// becomes the main texture, and for a depth format that carries stencil also the stencil
// texture; a colour surface's resolve texture (retained, may be null) is the single-sampled
// target a multisampled texture resolves into. Size and sample count follow the texture. Null
// releases the textures and leaves the description alone.
void SetDisplaySurfaceTexture(RenderSurfaceMetal& surface, MTLTexture* texture, MTLTexture* resolve = nullptr);
// A back-buffer colour surface without a texture of its own renders into this frame's drawable;
// one with textures (multisampled or of its own size) renders off-screen and reaches the drawable
// through the display's final blit.
inline bool RendersIntoDrawable(const RenderSurfaceMetal& surface)
{
    return surface.colorSurface != 0 && surface.backBuffer != 0 && surface.mainTexture == nullptr;
}
// Re-creates the textures at width x scale, height x scale (rounded up); false when the scaled
// size did not change. The contents are lost (contentsLost set).
bool ScaleSurfaceTextures(MTLDevice* device, RenderSurfaceMetal& surface, float xScale, float yScale, int osVersion);
// The main texture's pixel format; 0 for no surface, a surface without texture or without one.
uint32_t GetSurfacePixelFormat(const RenderSurfaceBase* surface);
// The Metal format of a depth-buffer format (0 none, 1 16-bit, 2 24-bit with stencil).
uint32_t GetMetalDepthPixelFormat(int depthFormat, int osVersion);
