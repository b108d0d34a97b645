// The device base's render surfaces and render targets.
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/SurfaceScaleManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Decides whether a surface takes part in dynamic scaling; creation registers and destruction
// unregisters by this same test.
bool IsScaled(const RenderSurfaceBase& surface)
{
    // A surface whose creation failed counts as unscaled even with the dynamic scale flag, so
    // destroying it never unregisters something that was not registered.
    if ((surface.flags & kSurfaceCreateFailed) != 0 || (surface.flags & kSurfaceCreateDynamicScale) == 0)
        return false;
    // The opt-out flag matters for depth surfaces alone; a color surface with the dynamic scale
    // flag is scaled regardless of it.
    return surface.colorSurface != 0 || (surface.flags & kSurfaceCreateNoScaleDepth) == 0;
}

int FullMipCount(int width, int height, int depth)
{
    // The largest extent decides the chain: 256 x 64 halves eight times down to 1 and gives 9
    // levels, and 100 x 50 gives 7 (100, 50, 25, 12, 6, 3, 1). Depth is raised to at least 1, so
    // zero extents still give one level.
    int size = std::max(std::max(width, height), std::max(depth, 1));
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

void FillSurface(RenderSurfaceBase& surface, TextureID id, int width, int height, int samples, int depth, int dimension,
                 uint32_t flags)
{
    surface.textureID = id;
    // The record keeps extents in 16 bits and the sample count in 8, so callers must pass sizes up
    // to 65535 and samples up to 255.
    surface.width = static_cast<uint16_t>(width);
    surface.height = static_cast<uint16_t>(height);
    // Scaling starts at full size.
    surface.scaledWidth = surface.width;
    surface.scaledHeight = surface.height;
    surface.depth = static_cast<uint16_t>(depth);
    surface.samples = static_cast<uint8_t>(samples);
    surface.flags = flags;
    surface.dimension = static_cast<uint32_t>(dimension);
    surface.backBuffer = 0;
    // Without this flag both actions keep what the record already holds, which is zero after
    // DefaultAllocRenderSurface. Both create functions set the load action again afterwards, so
    // for them only the store action chosen here lasts.
    if ((flags & kSurfaceCreateNoStore) != 0)
    {
        surface.loadAction = kLoadActionDontCare;
        surface.storeAction = kStoreActionDontCare;
    }
}
} // namespace

RenderSurfaceBase* GfxDevice::DefaultAllocRenderSurface(bool colorSurface)
{
    // A back end may ask for a larger record to hold fields of its own; the maximum keeps the base
    // part whole if it reports less.
    const uint32_t size = std::max<uint32_t>(GetRenderSurfaceRecordSize(colorSurface), sizeof(RenderSurfaceBase));
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(TEVRA_MALLOC_ALIGNED(kMemGfxDevice, size, 16));
    // No constructor runs on this memory, so clearing it is what gives the base fields and the
    // back end's extra ones a defined start.
    memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    surface->colorSurface = colorSurface ? 1 : 0;
    return surface;
}

void GfxDevice::DefaultDeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        TEVRA_FREE(kMemGfxDevice, surface);
}

void GfxDevice::DefaultCopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
{
    // Copies the whole record, back end fields included, with the size chosen by the source's
    // kind. The destination must have been allocated for the same kind, and its texture ID and
    // back buffer mark are overwritten too.
    memcpy(static_cast<void*>(dst), src, GetRenderSurfaceRecordSize(src->colorSurface != 0));
}

int GfxDevice::DefaultGetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth) const
{
    // The caller's array needs room for this many entries; the count is also the return value.
    const int count = GetActiveRenderTargetCount();
    for (int i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    *depth = GetActiveRenderDepthSurface();
    return count;
}

int GfxDevice::DefaultGetActiveRenderTargetSize(bool width) const
{
    // The first color target alone gives the size, so a setup with only a depth target reports 0.
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    if (color == nullptr)
        return 0;
    return width ? color->width : color->height;
}

bool GfxDevice::DefaultIsRenderingToBackBuffer() const
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    return color != nullptr && color->backBuffer != 0;
}

void GfxDevice::DefaultSetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The proxies are made and freed by the base itself: the destructor cannot reach a back
    // end's own allocation, so they never come from an overridden AllocRenderSurface.
    if (m_BackBufferColor == nullptr)
        m_BackBufferColor = DefaultAllocRenderSurface(true);
    // Both proxies exist after the first call, even when one argument is null, which lets the
    // marks below be set without a check.
    if (m_BackBufferDepth == nullptr)
        m_BackBufferDepth = DefaultAllocRenderSurface(false);
    // A null argument leaves that proxy with its earlier description, and
    // RememberBackBufferSources keeps the earlier source in the same way.
    if (color != nullptr)
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
    if (depth != nullptr)
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
    // Set after the copies, because each copy replaces the mark with the source's own value.
    m_BackBufferColor->backBuffer = 1;
    m_BackBufferDepth->backBuffer = 1;
    RememberBackBufferSources(color, depth);
}

void GfxDevice::RememberBackBufferSources(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr)
        m_BackBufferColorSource = color;
    if (depth != nullptr)
        m_BackBufferDepthSource = depth;
}

RenderSurfaceBase* GfxDevice::GetBackBufferProxySource(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->backBuffer == 0)
        return surface;
    // Turns a proxy back into the surface it was described from. Once that surface has been
    // destroyed the source is null, and the proxy itself is returned at the end.
    if (surface == GetBackBufferColorSurface() && m_BackBufferColorSource != nullptr)
        return m_BackBufferColorSource;
    if (surface == GetBackBufferDepthSurface() && m_BackBufferDepthSource != nullptr)
        return m_BackBufferDepthSource;
    return surface;
}

RenderSurfaceBase* GfxDevice::DefaultCreateRenderColorSurface(TextureID id, int width, int height, int samples,
                                                              int depth, int mipLimit, int dimension,
                                                              GraphicsFormat format, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    FillSurface(*surface, id, width, height, samples, depth, dimension, flags);
    if ((flags & kSurfaceCreateMipmap) != 0)
    {
        // Depth adds levels only for dimension 3; otherwise the depth value is ignored for the mip
        // chain. A negative limit keeps the full chain, while 0 is treated as 1: a 256 x 256
        // surface has 9 levels with limit -1, 4 with limit 4 and 1 with limit 0.
        int mips = FullMipCount(width, height, dimension == 3 ? depth : 1);
        if (mipLimit >= 0)
            mips = std::min(mips, std::max(mipLimit, 1));
        surface->mipCount = static_cast<uint8_t>(mips);
    }
    // The description is complete, and read, before the native creation (a threaded client hands
    // it to the render thread there).
    surface->loadAction = kLoadActionDontCare;
    const bool scaled = IsScaled(*surface);
    const bool created = CreateColorRenderSurfacePlatform(surface, format);
    // A failed creation still returns a record, not null; this flag is how later code tells it
    // apart.
    if (!created)
        surface->flags |= kSurfaceCreateFailed;
    if (scaled && created)
        SurfaceScaleManager::Get().Register(surface);
    return surface;
}

RenderSurfaceBase* GfxDevice::DefaultCreateRenderDepthSurface(TextureID id, int width, int height, int samples,
                                                              int depth, int dimension, int depthFormat, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    FillSurface(*surface, id, width, height, samples, depth, dimension, flags);
    surface->loadAction = kLoadActionDontCare;
    const bool scaled = IsScaled(*surface);
    const bool created = CreateDepthRenderSurfacePlatform(surface, depthFormat);
    if (!created)
        surface->flags |= kSurfaceCreateFailed;
    // Registration waits for the platform's success, so the manager holds no surface that failed.
    if (scaled && created)
        SurfaceScaleManager::Get().Register(surface);
    return surface;
}

void GfxDevice::DefaultDestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // The back buffer proxies are left alone here, and the caller's pointer to one stays as it
    // was.
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    // A proxy no longer stands for a surface that is gone.
    if (surface == m_BackBufferColorSource)
        m_BackBufferColorSource = nullptr;
    if (surface == m_BackBufferDepthSource)
        m_BackBufferDepthSource = nullptr;
    // Pending job fences are synced before anything the surface owns is released.
    SyncPendingJobFences();
    // The manager was given the record's address, so it has to let go before the memory is freed.
    // The platform call comes next because it still needs the record.
    if (IsScaled(*surface))
        SurfaceScaleManager::Get().Unregister(surface, false);
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    // The parameter is a reference, so this clears the caller's own pointer; other copies of it
    // dangle.
    surface = nullptr;
}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceAlias(TextureID id, const RenderSurfaceBase& source)
{
    // The record is allocated for the source's kind because the copy that follows sizes itself by
    // that kind.
    RenderSurfaceBase* surface = AllocRenderSurface(source.colorSurface != 0);
    CopyRenderSurfaceDesc(surface, &source);
    // Must follow the copy, which would otherwise put the source's ID back.
    surface->textureID = id;
    AliasRenderSurfacePlatform(surface, source.textureID);
    // The flags came with the copy, so an alias of a failed surface is not registered.
    if (surface->colorSurface != 0 && IsScaled(*surface))
        SurfaceScaleManager::Get().Register(surface);
    return surface;
}

GraphicsFormat GfxDevice::DefaultGetDepthBufferGraphicsFormat(uint32_t depthFormat) const
{
    // Formats 1 and 2 map to 16-bit depth and to 24-bit depth with 8-bit stencil; 0 and other
    // values give no format.
    return depthFormat == 1 ? kFormatD16_UNorm : depthFormat == 2 ? kFormatD24_UNorm_S8_UInt : kFormatNone;
}

void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Bounds the check to the color slots that exist. Empty slots pass, since a null color is
    // allowed.
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (setup.color[i] != nullptr && setup.color[i]->colorSurface == 0)
        {
            TEVRA_LOG_ERROR("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface != 0)
    {
        TEVRA_LOG_ERROR("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    // Reached only when each checked target has the right kind, so a rejected setup leaves the
    // frame state and the bound targets unchanged.
    m_Frame.mipLevel = setup.mipLevel;
    m_Frame.cubeFace = setup.cubeFace;
    m_Frame.depthSlice = setup.depthSlice;
    m_Frame.stateDirty = true;
    SetRenderTargetsImpl(setup);
}
