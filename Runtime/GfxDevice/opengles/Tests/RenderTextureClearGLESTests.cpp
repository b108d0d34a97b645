// A render texture on the OpenGL ES device, cleared whole and then through a (10, 10, 100, 100)
// viewport, read back and compared with its golden picture, in threaded modes 0 and 2.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
std::string RenderTextureGoldenPath(const char* name)
{
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of('/') + 1) + "Golden/" + name;
}

class RenderTextureClearGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // A full copy by value, so that TearDown can put the process-wide capabilities back
        // whatever the devices of the test left in them.
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body before its own DestroyGfxDevice and mode reset, so
        // both are done again here.
        if (IsGfxDevice())
            DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        GetGraphicsCaps() = m_SavedCaps;
    }
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
};

TEST_F(RenderTextureClearGLES, APartialClearMatchesItsGoldenImage)
{
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // The mode is chosen before the device is created, and the loop makes a new device for
        // each mode.
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
        ASSERT_NE(nullptr, device) << m_Capture.Text();
        InstallGfxDevice(*device);
        ASSERT_TRUE(GetGraphicsCaps().hasScissoredClear);

        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(128);
        texture->SetHeight(128);
        texture->SetDepthFormat(0);
        ASSERT_TRUE(texture->Create()) << m_Capture.Text();
        device->BeginFrame();
        RenderTexture::SetActive(texture);
        ShaderPassContext context;
        GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0, context);
        // This spans pixels 10 to 109 on both axes. A clear held to it leaves the first colour in
        // a border 10 pixels wide on the low sides and 18 on the high sides (128 - 110).
        device->SetViewport(Rectf(10, 10, 100, 100));
        GraphicsHelper::Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, context);
        EXPECT_FALSE(device->IsScissorEnabled()) << "the scissor is off again";

        // Rows from the bottom, as the device reads them.
        std::vector<uint8_t> pixels(128 * 128 * 4, 0);
        ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, 128, 128, 0, 0)) << m_Capture.Text();
        EXPECT_TRUE(
            MatchesGoldenImage(RenderTextureGoldenPath("RenderTexturePartialClear.png"), pixels.data(), 128, 128, 1));
        device->EndFrame();
        // The texture is destroyed while its device still exists, and the device before the
        // threading mode changes back.
        DestroySingleObject(texture);
        DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
}
} // namespace
