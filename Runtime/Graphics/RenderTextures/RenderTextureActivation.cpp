// Binding render textures (or the back buffer) as the device's render targets, and answering
// which render texture is bound.
#include <algorithm>
#include <cmath>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/SurfaceScaleManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Registered for profilers; binding is not bracketed.
[[maybe_unused]] ProfilerMarker s_SetActiveMarker(kProfilerCategoryRender, "RenderTexture.SetActive");
}

namespace
{
// Each of x, y, width and height to the nearest whole pixel (floor of value + 0.5).
Rectf RoundRectToPixels(const Rectf& rect)
{
    // Halves go up, also below zero: 2.5 becomes 3 and -1.5 becomes -1.
    return Rectf(std::floor(rect.x + 0.5f), std::floor(rect.y + 0.5f), std::floor(rect.width + 0.5f),
                 std::floor(rect.height + 0.5f));
}

// Hands one surface's pending load and store actions to the setup and puts the surface back to
// load and store, so an action set on a surface affects the next binding and then wears off.
void TakeActions(RenderSurfaceBase* surface, bool forceDontLoad, uint8_t& load, uint8_t& store)
{
    // The caller's don't-load wish overrides the load action alone. The store action still comes
    // from the surface, and a pending load action is used up below even though it was overridden.
    load = forceDontLoad ? uint8_t{kLoadActionDontCare} : surface->loadAction;
    store = surface->storeAction;
    // Pending actions apply to one binding only, except on memoryless surfaces.
    if ((surface->flags & kSurfaceCreateNoStore) == 0)
    {
        surface->loadAction = kLoadActionLoad;
        surface->storeAction = kStoreActionStore;
    }
}
} // namespace

// Has a side effect on the surfaces: building a setup consumes their pending actions, so build one
// setup per binding. Building a second one for the same surfaces would find plain load and store.
void BuildRenderSurfaceSetup(GfxRenderTargetSetup& setup, int colorCount, RenderSurfaceBase* const* colors,
                             RenderSurfaceBase* depth, int mip, int face, int slice, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    setup = GfxRenderTargetSetup();
    // Keeps the loop below inside the setup's fixed colour arrays, whatever count the caller
    // passes.
    colorCount = std::clamp(colorCount, 0, kMaxColorRenderTargets);
    setup.colorCount = static_cast<uint32_t>(colorCount);
    for (int i = 0; i < colorCount; ++i)
    {
        // A null array is accepted as well as null elements; either way the slot falls back to the
        // back buffer's colour surface.
        RenderSurfaceBase* surface = colors != nullptr ? colors[i] : nullptr;
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr)
            TakeActions(surface, (flags & kRTActivateDontLoadColor) != 0, setup.colorLoadAction[i],
                        setup.colorStoreAction[i]);
    }
    if (depth == nullptr)
        depth = device.GetBackBufferDepthSurface();
    setup.depth = depth;
    if (depth != nullptr)
        TakeActions(depth, (flags & kRTActivateDontLoadDepth) != 0, setup.depthLoadAction, setup.depthStoreAction);
    setup.cubeFace = face;
    setup.depthSlice = slice;
    RenderSurfaceBase* first = setup.color[0];
    // The back buffer is bound at level 0 whatever mip was asked for. For other surfaces a chain
    // of 9 levels allows 0 to 8, so a mip of 20 becomes 8 and a negative one 0.
    if (first == nullptr || first->backBuffer != 0)
        setup.mipLevel = 0;
    else
        setup.mipLevel = std::clamp(mip, 0, std::max(CalculateMipMapCount(first->width, first->height, 1) - 1, 0));
    // The caller's bits and the setup's bits are numbered differently: 0x8 means don't load depth
    // in the former and resolve bound targets in the latter. For example, caller flags 0x26 become
    // 0x8 + 0x1 + 0x20 = 0x29. The keep-viewport bit is not carried over; SetActive reads it from
    // the caller's flags.
    uint32_t setupFlags = 0;
    if ((flags & kRTActivateDontLoadColor) != 0)
        setupFlags |= 0x1;
    if ((flags & kRTActivateDontLoadDepth) != 0)
        setupFlags |= 0x2;
    if ((flags & kRTActivateResolveBound) != 0)
        setupFlags |= 0x8;
    setupFlags |= flags & (kRTActivateCallerBit4 | kRTActivateSkipResolve);
    setup.flags = setupFlags;
    CheckMemorylessLoadStoreActions(setup);
}

// Success is judged by IsCreated after the attempt, so the result is either a texture with at
// least one surface or null.
RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    if (!texture->IsCreated())
        texture->CreateSurfaces(0);
    return texture->IsCreated() ? texture : nullptr;
}

// Reduces the texture to one colour and one depth surface and passes them to the surface form. A
// texture whose surfaces cannot be made counts as null, so the back buffer gets bound and the
// result is still true.
bool RenderTexture::SetActive(RenderTexture* texture, int mip, int face, int slice, uint32_t flags)
{
    if (!IsGfxDevice())
        return true;
    RenderTexture* created = EnsureCreated(texture);
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int useMip = 0;
    if (created != nullptr)
    {
        color = created->m_ColorSurface;
        depth = created->m_DepthSurface;
        // A texture without mips uses level 0. The level is limited here by the texture's own mip
        // count and again in BuildRenderSurfaceSetup by the surface size.
        useMip = (!created->HasMipMap() || mip < 0) ? 0 : std::min(mip, created->GetMipmapCount() - 1);
    }
    return SetActive(1, &color, depth, created, useMip, face, slice, flags);
}

// The order matters: the setup is built first so that the outgoing targets can be compared with
// it, they are resolved while the device still reports them as bound, and only then are the new
// targets set. Viewport and projection follow the new binding.
bool RenderTexture::SetActive(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                              RenderTexture* texture, int mip, int face, int slice, uint32_t flags)
{
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    GfxRenderTargetSetup setup;
    BuildRenderSurfaceSetup(setup, colorCount, colors, depth, mip, face, slice, flags);

    // Multisampled targets that stop being bound are resolved first.
    if ((setup.flags & kRTActivateSkipResolve) == 0)
    {
        const int bound = device.GetActiveRenderTargetCount();
        for (int i = 0; i < bound; ++i)
        {
            RenderSurfaceBase* current = device.GetActiveRenderColorSurface(i);
            if (current == nullptr)
                continue;
            // A surface that is also among the new targets is still being drawn to, so its resolve
            // waits until it is unbound, unless the caller asked for bound targets to be resolved
            // too.
            const bool stays = std::find(setup.color, setup.color + setup.colorCount, current) !=
                               setup.color + setup.colorCount;
            if (stays && (setup.flags & 0x8) == 0)
                continue;
            RenderTexture* active = GetActive(i);
            // Needs at least two samples, and skips textures flagged as having no resolve surface
            // or as being bound multisampled.
            if (active != nullptr && active->m_Desc.antiAliasing >= 2 &&
                (active->m_Desc.flags & (kRTFlagNoResolvedColorSurface | kRTFlagBindMS)) == 0)
                active->ResolveAntiAliasedSurface();
        }
    }
    device.SetRenderTargets(setup);

    RenderSurfaceBase* first = setup.color[0];
    const bool backBuffer = first == nullptr || first->backBuffer != 0;
    if ((flags & kRTActivateKeepViewport) == 0 && first != nullptr)
    {
        // The size of the bound mip: 1024 x 512 at level 2 gives 256 x 128. The lower limit of 1
        // matters for thin textures, where 4 >> 3 would be 0.
        float w = static_cast<float>(std::max(1, first->width >> setup.mipLevel));
        float h = static_cast<float>(std::max(1, first->height >> setup.mipLevel));
        if ((first->flags & kSurfaceCreateDynamicScale) != 0)
        {
            // Rounded up so that a partly covered pixel is kept: 257 at a scale of 0.5 is 128.5
            // and becomes 129.
            w = std::ceil(w * SurfaceScaleManager::Get().GetWidthScale());
            h = std::ceil(h * SurfaceScaleManager::Get().GetHeightScale());
        }
        const RenderBufferManager* pool = GetRenderBufferManagerPtr();
        const int stereoMode = pool != nullptr ? pool->GetCameraStereoMode() : 0;
        const RenderManager* renderManager = GetRenderManagerPtr();
        const Camera* camera = renderManager != nullptr && renderManager->IsCurrentCameraRendering()
                                   ? renderManager->GetCurrentCamera()
                                   : nullptr;
        Rectf viewport(0.0f, 0.0f, w, h);
        // A render texture outside stereo gets its whole mip. For the back buffer or in stereo the
        // rendering camera's rectangle wins; without a camera the choice falls to the texture's
        // described size in stereo, then the screen size, then the surface size.
        if (!backBuffer && stereoMode == 0)
            viewport = Rectf(0.0f, 0.0f, w, h);
        else if (camera != nullptr)
        {
            Rectf rect = camera->GetScreenViewportRect();
            if (!backBuffer && stereoMode != 0)
            {
                // The screen rectangle does not fit an eye texture, so the normalized one is
                // scaled to the target: (0.5, 0, 0.5, 1) on 1000 x 800 gives (500, 0, 500, 800).
                const Rectf& normalized = camera->GetNormalizedViewportRect();
                rect = Rectf(normalized.x * w, normalized.y * h, normalized.width * w, normalized.height * h);
            }
            viewport = RoundRectToPixels(rect);
        }
        else if (stereoMode != 0 && texture != nullptr)
            viewport = Rectf(0.0f, 0.0f, static_cast<float>(texture->m_Desc.width),
                             static_cast<float>(texture->m_Desc.height));
        else if (ScreenManager* screen = GetScreenManagerPtr())
            viewport =
                Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
        else
            viewport = Rectf(0.0f, 0.0f, static_cast<float>(first->width), static_cast<float>(first->height));
        device.SetViewport(viewport);
    }

    // The surfaces decide, not just the texture: when colour 0 is the back buffer nothing is
    // inverted, even if a texture was passed.
    const bool invert = texture != nullptr && !backBuffer && NeedsFlippedProjection(texture);
    device.SetInvertProjectionMatrix(invert);
    if (texture != nullptr)
        texture->m_FlipState = !invert;
    // The device's inversion is set on each binding, also to false, so that a flip from the
    // previous target does not linger.
    return true;
}

// Falls back to the depth surface when the colour slot is empty, so a depth-only target can still
// be found. The map turns the surface into its texture, and a surface it does not hold gives null.
RenderTexture* RenderTexture::GetActive(int index)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(index);
    if (surface == nullptr)
        surface = device.GetActiveRenderDepthSurface();
    return surface != nullptr ? RenderTextureMap::Query(surface) : nullptr;
}

// Both conditions are needed: the texture asks for the flip, and the device does not have its
// texture origin at the bottom.
bool RenderTexture::NeedsFlippedProjection(const RenderTexture* texture)
{
    return texture != nullptr && (texture->m_Desc.flags & kRTFlagFlipOnTopOrigin) != 0 &&
           !GetGraphicsCaps().textureOriginBottom;
}
