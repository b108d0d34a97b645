#include "Runtime/Graphics/GraphicsHelper.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"

bool GraphicsHelper::ViewportCoversTarget()
{
    GfxDevice& device = GetGfxDevice();
    const Rectf& viewport = device.GetViewport();
    const int mip = std::max(device.GetActiveMipLevel(), 0);
    const int width = std::max(device.GetActiveRenderTargetWidth() >> mip, 1);
    const int height = std::max(device.GetActiveRenderTargetHeight() >> mip, 1);
    return viewport.x == 0.0f && viewport.y == 0.0f && viewport.width == static_cast<float>(width) &&
           viewport.height == static_cast<float>(height);
}

float GraphicsHelper::ClearQuadDepth(float depth)
{
    return std::clamp(1.0f - 101.0f * depth, -100.0f, 1.0f);
}

void GraphicsHelper::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool covered = ViewportCoversTarget();
    // A drawn clear would serve the other cases (no scissored clears, single-pass stereo, shader
    // clears required); this build has no applied passes, so those clear through the scissor
    // too: clearing what was asked beats clearing nothing.
    (void)caps;
    if (covered)
    {
        device.Clear(clearFlags, &color, depth, stencil);
        return;
    }
    const bool scissorOn = device.IsScissorEnabled();
    const Rectf previous = device.GetScissorRect();
    device.SetScissorRect(device.GetViewport());
    device.Clear(clearFlags, &color, depth, stencil);
    if (scissorOn)
        device.SetScissorRect(previous);
    else
        device.DisableScissor();
}

void CheckMemorylessLoadStoreActions(GfxRenderTargetSetup& setup)
{
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderSurfaceBase* surface = setup.color[i];
        if (surface == nullptr || (surface->flags & kSurfaceCreateNoStore) == 0)
            continue;
        if (setup.colorLoadAction[i] == kLoadActionLoad)
        {
            setup.colorLoadAction[i] = kLoadActionDontCare;
            LogMessageOnce("Ignoring color surface load action as it is memoryless", kLogModeWarning);
        }
        if (setup.colorStoreAction[i] == kStoreActionStore)
        {
            setup.colorStoreAction[i] = kStoreActionDontCare;
            LogMessageOnce("Ignoring color surface store action as it is memoryless", kLogModeWarning);
        }
    }
    const RenderSurfaceBase* depth = setup.depth;
    if (depth == nullptr || (depth->flags & kSurfaceCreateNoStore) == 0)
        return;
    if (setup.depthLoadAction == kLoadActionLoad)
    {
        setup.depthLoadAction = kLoadActionDontCare;
        LogMessageOnce("Ignoring depth surface load action as it is memoryless", kLogModeWarning);
    }
    if (setup.depthStoreAction == kStoreActionStore)
    {
        setup.depthStoreAction = kStoreActionDontCare;
        LogMessageOnce("Ignoring depth surface store action as it is memoryless", kLogModeWarning);
    }
}

RenderSurfaceBase* ResolveRenderSurface(RenderSurfaceBase* surface)
{
    return surface;
}
