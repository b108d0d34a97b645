#pragma once
// The Metal device's final blit: a texture drawn over a destination texture with one textured
// quad and a pipeline of its own (the display layer's off-screen back buffer onto the drawable,
// optionally letterboxed; texture copies between pixel formats). The pipeline is kept for one
// destination pixel format and rebuilt when another comes.
//
//   if (blit.Prepare(device, drawableTexture))
//       blit.BlitTextureID(device, backBufferTextureID, false);
#include <cstdint>
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLStateDescriptors.h"

class GfxDeviceMetal;
class MTLBuffer;
class MTLFunction;
class MTLRenderPipelineState;
class MTLTexture;
typedef uint32_t TextureID;

// The largest rectangle of the source's aspect that fits the destination, centred (integers).
struct FinalBlitRect
{
    int x = 0, y = 0, width = 0, height = 0;
};
FinalBlitRect FitFinalBlitRect(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

class FinalBlitMetal
{
public:
    FinalBlitMetal() = default;
    ~FinalBlitMetal();
    FinalBlitMetal(const FinalBlitMetal&) = delete;
    FinalBlitMetal& operator=(const FinalBlitMetal&) = delete;

    // Makes the functions, quad and vertex layout the first time and a pipeline when the
    // destination's pixel format differs from the last; false without the vertex function.
    bool Prepare(GfxDeviceMetal& device, MTLTexture* destination);
    // Draws the source's slice and mip over the prepared destination's slice and mip (a 2D view of
    // array and cube slices or other mips; other texture types draw nothing). With keepAspect the
    // source keeps its aspect ratio, centred on opaque black.
    void Blit(GfxDeviceMetal& device, MTLTexture* source, int sourceSlice, int sourceMip, int destinationSlice,
              int destinationMip, bool keepAspect);
    // The ID's secondary texture when it has one, else its texture, at slice and mip 0.
    void BlitTextureID(GfxDeviceMetal& device, TextureID id, bool keepAspect);

    MTLRenderPipelineState* GetPipeline() const { return m_Pipeline; }

private:
    MTLFunction* m_VertexFunction = nullptr;
    MTLFunction* m_FragmentFunction = nullptr;
    MTLBuffer* m_Vertices = nullptr;
    MTLBuffer* m_Indices = nullptr;
    MTLRenderPipelineState* m_Pipeline = nullptr;
    MTLPixelFormat m_PipelineFormat = MTLPixelFormatInvalid;
    MTLVertexDescriptorValues m_VertexLayout;
    MTLTexture* m_Destination = nullptr; // retained
};
