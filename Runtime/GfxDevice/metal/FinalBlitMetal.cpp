/*
 * Draws a texture over a destination texture as a quad, optionally keeping the source's aspect
 * ratio with black bars around it. Prepare must come first: it builds the functions and quad
 * buffers once, makes a pipeline for the destination's pixel format and stores the destination.
 * Blit then encodes one render pass of its own into that stored texture, using FitFinalBlitRect
 * for the placement. BlitTextureID resolves a texture ID and forwards to Blit.
 */
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include <cstring>
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceShaderSources.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// (x, y) clip-space position and (u, v) texture coordinate of the quad's corners.
const float kFinalBlitVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles that share the diagonal from corner 0 (top left) to corner 2 (bottom right).
const uint16_t kFinalBlitIndices[6] = {0, 1, 2, 2, 3, 0};
} // namespace

FinalBlitRect FitFinalBlitRect(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    FinalBlitRect rect;
    // An empty source has no aspect ratio, and its zero size would be a divisor below.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return rect;
    // 64-bit values keep the products of two int sizes from overflowing.
    const int64_t sw = sourceWidth, sh = sourceHeight, dw = destinationWidth, dh = destinationHeight;
    // Compares sw/sh with dw/dh by cross-multiplying, which avoids rounding. A 1000x1000 source in
    // 1920x1080 gives 1080000 < 1920000, so the height is filled and the width becomes 1080, with
    // x at 420. A 1920x1080 source in 2048x1536 takes the other branch: width 2048, height 1152
    // and y at 192.
    if (sw * dh < sh * dw)
    {
        rect.height = destinationHeight;
        rect.width = static_cast<int>(sw * dh / sh);
    }
    else
    {
        rect.width = destinationWidth;
        rect.height = static_cast<int>(sh * dw / sw);
    }
    rect.x = (destinationWidth - rect.width) / 2;
    rect.y = (destinationHeight - rect.height) / 2;
    return rect;
}

FinalBlitMetal::~FinalBlitMetal()
{
    MTLRelease(m_VertexFunction);
    MTLRelease(m_FragmentFunction);
    MTLRelease(m_Vertices);
    MTLRelease(m_Indices);
    MTLRelease(m_Pipeline);
    MTLRelease(m_Destination);
}

bool FinalBlitMetal::Prepare(GfxDeviceMetal& device, MTLTexture* destination)
{
    MTLDevice* mtlDevice = device.GetMTLDevice();
    if (mtlDevice == nullptr || destination == nullptr)
        return false;
    // The vertex function marks the shared objects as built. While it is null, each call tries
    // again.
    if (m_VertexFunction == nullptr)
    {
        MTLLibrary* library =
            CreateLibraryFromSource(kMetalFinalBlitSource, strlen(kMetalFinalBlitSource), kMetalIdentityRemapKey);
        if (library == nullptr)
            return false;
        m_VertexFunction = library->newFunctionWithName("vprog");
        // An earlier attempt may have found the fragment function but not the vertex one; its
        // reference is dropped before the pointer is overwritten.
        MTLRelease(m_FragmentFunction);
        m_FragmentFunction = library->newFunctionWithName("fshader");
        if (m_VertexFunction == nullptr)
            return false;
        m_Vertices = mtlDevice->newBufferWithBytes(kFinalBlitVertices, sizeof(kFinalBlitVertices), 0);
        m_Indices = mtlDevice->newBufferWithBytes(kFinalBlitIndices, sizeof(kFinalBlitIndices), 0);
        m_VertexLayout = MTLVertexDescriptorValues();
        m_VertexLayout.attributes[0].format = MTLVertexFormatFloat4;
        m_VertexLayout.attributes[0].offset = 0;
        m_VertexLayout.attributes[0].bufferIndex = 0;
        // One vertex is four floats, 16 bytes, read as a single float4 attribute that carries both
        // position and texture coordinate.
        m_VertexLayout.layouts[0].stride = 16;
        m_VertexLayout.layouts[0].stepFunction = MTLVertexStepFunctionPerVertex;
        m_VertexLayout.layouts[0].stepRate = 1;
    }
    // Stored before the early return below, so that a new destination of the same format takes
    // effect while the pipeline is reused.
    MTLAssign(m_Destination, destination);
    if (m_Pipeline != nullptr && m_PipelineFormat == destination->pixelFormat())
        return true;

    // A render pipeline is tied to the pixel format of its attachment, so another format needs
    // another pipeline. Only the latest one is kept, and alternating between two formats rebuilds
    // it each time.
    MTLRelease(m_Pipeline);
    m_PipelineFormat = destination->pixelFormat();
    MTLRenderPipelineDescriptor* descriptor = new MTLRenderPipelineDescriptor();
    descriptor->sampleCount = 1;
    descriptor->colorAttachments[0].pixelFormat = m_PipelineFormat;
    const PlayerSettings* settings = GetPlayerSettings();
    descriptor->colorAttachments[0].blendingEnabled = settings != nullptr && settings->preserveFramebufferAlpha;
    descriptor->setVertexFunction(m_VertexFunction);
    descriptor->setFragmentFunction(m_FragmentFunction);
    MTLVertexDescriptor* layout = new MTLVertexDescriptor();
    static_cast<MTLVertexDescriptorValues&>(*layout) = m_VertexLayout;
    descriptor->setVertexDescriptor(layout);
    layout->release();
    descriptor->setLabel("Final Blit");
    NSError* error = nullptr;
    m_Pipeline = mtlDevice->newRenderPipelineStateWithDescriptor(descriptor, &error);
    descriptor->release();
    if (error != nullptr)
    {
        // The layer's errors carry no failure reason apart from their description.
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(), "");
        // With the pipeline null, the next Prepare builds it again even if the format has not
        // changed.
        MTLRelease(m_Pipeline);
    }
    return true;
}

void FinalBlitMetal::Blit(GfxDeviceMetal& device, MTLTexture* source, int sourceSlice, int sourceMip,
                          int destinationSlice, int destinationMip, bool keepAspect)
{
    if (source == nullptr || m_Destination == nullptr || m_VertexFunction == nullptr)
        return;
    MTLTexture* drawn = source;
    MTLTexture* view = nullptr;
    // The quad samples a plain 2D texture. Any other slice, mip or texture type is therefore
    // reached through a 2D view of exactly one level and one slice; for a cube, the slice selects
    // the face.
    if (sourceSlice != 0 || sourceMip != 0 || source->textureType() != MTLTextureType2D)
    {
        const MTLTextureType type = source->textureType();
        if (type != MTLTextureType2D && type != MTLTextureType2DArray && type != MTLTextureTypeCube)
            return;
        // The signs are checked before the casts to unsigned, and the upper bounds are exclusive:
        // with 5 mip levels, 4 is the last one accepted.
        if (sourceSlice < 0 || sourceMip < 0 || uint64_t(sourceMip) >= source->mipmapLevelCount() ||
            uint64_t(sourceSlice) >= source->sliceCount())
            return;
        view = source->newTextureViewWithPixelFormat(source->pixelFormat(), MTLTextureType2D, uint64_t(sourceMip), 1,
                                                     uint64_t(sourceSlice), 1);
        if (view == nullptr)
            return;
        drawn = view;
    }
    // Metal allows one open encoder per command buffer, so the running pass has to end before this
    // one begins. Doing it after the source checks means that a rejected source does not interrupt
    // the pass.
    device.EndCurrentPass(true);

    const int destinationWidth = static_cast<int>(m_Destination->levelWidth(uint64_t(destinationMip)));
    const int destinationHeight = static_cast<int>(m_Destination->levelHeight(uint64_t(destinationMip)));
    FinalBlitRect rect{0, 0, destinationWidth, destinationHeight};
    // Measures drawn instead of source, so that a view contributes its own size.
    if (keepAspect)
        rect = FitFinalBlitRect(static_cast<int>(drawn->width()), static_cast<int>(drawn->height()), destinationWidth,
                                destinationHeight);
    // True as soon as the quad leaves some part of the destination uncovered.
    const bool letterbox = rect.x != 0 || rect.y != 0 || rect.width != destinationWidth || rect.height != destinationHeight;

    MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    MTLRenderPassAttachment& color = pass->colorAttachments[0];
    color.setTexture(m_Destination);
    color.slice = uint64_t(destinationSlice);
    color.level = uint64_t(destinationMip);
    // A quad that covers everything makes the old contents irrelevant, so loading them is skipped.
    // With bars, the clear fills the whole attachment with opaque black, and the quad then covers
    // all but the bars.
    color.loadAction = letterbox ? MTLLoadActionClear : MTLLoadActionDontCare;
    color.clearColor = MTLClearColor{0.0, 0.0, 0.0, 1.0};
    color.storeAction = MTLStoreActionStore;
    MetalCommandContext& context = device.GetCommandContext();
    MTLRenderCommandEncoder* encoder = context.BeginRenderEncoder(pass);
    if (encoder != nullptr)
    {
        // The vertices span the full clip space, so the viewport alone moves and scales the quad
        // into the fitted rectangle. Without bars, the encoder's default viewport already covers
        // the target.
        if (letterbox)
            encoder->setViewport(MTLViewport{double(rect.x), double(rect.y), double(rect.width), double(rect.height),
                                             0.0, 1.0});
        if (m_Pipeline != nullptr)
            encoder->setRenderPipelineState(m_Pipeline);
        encoder->setCullMode(MTLCullModeNone);
        // Slot 0 has to match the bufferIndex that Prepare put in the vertex layout.
        context.Bindings().SetBuffer(kMetalStageVertex, 0, m_Vertices, 0, 1);
        encoder->setFragmentTexture(drawn, 0);
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, m_Indices, 0);
        context.EndRenderEncoding();
    }
    // Gives up the reference from creating the view; it is null when the source was drawn
    // directly.
    MTLRelease(view);
}

void FinalBlitMetal::BlitTextureID(GfxDeviceMetal& device, TextureID id, bool keepAspect)
{
    TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr)
        return;
    // The secondary texture takes precedence when the entry has one. Slice 0 and mip 0 are used on
    // both sides, and the destination is the one from the last Prepare.
    Blit(device, entry->secondaryTexture != nullptr ? entry->secondaryTexture : entry->texture, 0, 0, 0, 0, keepAspect);
}
