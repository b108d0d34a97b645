// Render textures through the threaded device: creation, binding with a resolve, a partial clear,
// the temporary pool's announcements and release reach the real device in the same order and with
// the same arguments as on the direct device, with the render thread's thread check on.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The calls a render texture's life makes on the real device, in order; surfaces by creation
// order rather than address, so that runs compare.
std::vector<std::string> RunRenderTextureLife(int mode)
{
    SetGfxThreadingMode(mode);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
    EXPECT_NE(nullptr, device);
    if (device == nullptr)
        return {};
    InstallGfxDevice(*device);
    EXPECT_EQ(mode != 0, device->IsThreadedClient()) << mode;
    GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t& usage : caps.formatUsage)
        usage = ~0u;
    caps.maxRenderTextureSize = 4096;
    caps.hasMultiSample = true;
    caps.hasScissoredClear = true;

    const bool hadPool = GetRenderBufferManagerPtr() != nullptr;
    CleanupRenderBufferManager();
    InitializeRenderBufferManager();
    ShaderPassContext context;
    {
        RenderTexture* multisampled = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
        multisampled->SetDepthFormat(0);
        multisampled->SetAntiAliasing(4);
        RenderTexture* temporary =
            GetRenderBufferManagerPtr()->GetTempBuffer(128, 64, 2, kFormatRGBA8_UNorm, 0, 1, 0);
        EXPECT_NE(nullptr, temporary);
        RenderTexture::SetActive(multisampled);
        device->SetViewport(Rectf(10, 10, 100, 100));
        GraphicsHelper::Clear(3, ColorRGBAf(0.5f, 0, 0, 1), 1.0f, 0, context);
        RenderTexture::SetActive(temporary);
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManagerPtr()->ReleaseTempBuffer(temporary);
        DestroySingleObject(multisampled);
        GetRenderBufferManagerPtr()->GarbageCollect(0);
    }
    CleanupRenderBufferManager();
    if (hadPool)
        InitializeRenderBufferManager();
    device->FinishRendering();

    NullGfxDevice& real = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    std::vector<std::string> calls;
    for (const NullGfxDevice::CallRecord& call : real.GetCalls())
    {
        const std::string name = call.name;
        const auto endsWith = [&](const char* tail)
        {
            const std::string t = tail;
            return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
        };
        // The threaded client makes the surface records itself and hands the back end only the
        // native work, so the records' own calls are not compared; nor are surface addresses.
        if (endsWith("Platform") || endsWith("Option") || name == "SetRenderSurfaceName" ||
            name == "ResolveColorSurface" || name == "SetRenderTargetsImpl")
            calls.push_back(name);
        else if (name == "Clear" || name == "SetScissorRect" || name == "DisableScissor")
            calls.push_back(name + " " + std::to_string(call.digest));
    }
    DestroyGfxDevice();
    return calls;
}

TEST(RenderTextureThreaded, TheRealDeviceSeesTheSameCallsInThreadedModeTwo)
{
    StartObjectModelForTests();
    const GraphicsCaps saved = GetGraphicsCaps();
    ASSERT_FALSE(IsGfxDevice());
    const std::vector<std::string> direct = RunRenderTextureLife(0);
    GetGraphicsCaps() = saved;
    const std::vector<std::string> threaded = RunRenderTextureLife(2);
    GetGraphicsCaps() = saved;
    SetGfxThreadingMode(0);
    ASSERT_FALSE(direct.empty());
    EXPECT_NE(direct.end(), std::find(direct.begin(), direct.end(), "ResolveColorSurface"));
    EXPECT_EQ(direct, threaded);
}

// The back-buffer records the texture code is handed stand for the surfaces the display gave,
// on the direct device and on the threaded client alike, until those are destroyed.
TEST(RenderTextureThreaded, BackBufferRecordsResolveToTheDisplaysSurfacesInEveryMode)
{
    StartObjectModelForTests();
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
        ASSERT_NE(nullptr, device);
        InstallGfxDevice(*device);
        RenderSurfaceBase* color = device->CreateRenderColorSurface(0, 64, 32, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
        RenderSurfaceBase* depth = device->CreateRenderDepthSurface(0, 64, 32, 1, 1, 2, 2, 0);
        device->SetBackBufferColorDepthSurface(color, depth);
        RenderSurfaceBase* colorRecord = device->GetBackBufferColorSurface();
        RenderSurfaceBase* depthRecord = device->GetBackBufferDepthSurface();
        ASSERT_NE(nullptr, colorRecord);
        EXPECT_NE(color, colorRecord);
        EXPECT_EQ(color, ResolveRenderSurface(colorRecord));
        EXPECT_EQ(depth, ResolveRenderSurface(depthRecord));
        device->DestroyRenderSurface(color);
        EXPECT_EQ(colorRecord, ResolveRenderSurface(colorRecord)) << "no freed surface is handed out";
        device->DestroyRenderSurface(depth);
        EXPECT_EQ(depthRecord, ResolveRenderSurface(depthRecord));
        device->FinishRendering();
        DestroyGfxDevice();
        SetGfxThreadingMode(0);
    }
}
} // namespace
