// A render texture that receives a texture copy before it was ever bound as a target keeps the
// copied pixels when it is bound afterwards, whether bound with its own pending actions or with an
// explicit load.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
class RenderTextureCopyGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // Needed when an ASSERT has left the loop early: the device of that round is then still
        // installed.
        if (IsGfxDevice())
            DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
};

// Makes a square texture and returns it only when Create succeeds. Failure comes back as null
// because ASSERT macros need a function returning void, so the test does the asserting.
RenderTexture* MakeCopyTestTarget(int size)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetDepthFormat(0);
    return texture->Create() ? texture : nullptr;
}

// The two ways the test makes the destination the current target: through
// RenderTexture::SetActive, or through a target setup whose load action the test writes itself.
enum class CopyTargetBinding
{
    OwnActions,
    ExplicitLoad,
};
} // namespace

TEST_F(RenderTextureCopyGLES, CopiedPixelsSurviveTheFirstBindOfTheDestination)
{
    constexpr int kSize = 16;
    // Each binding gets a new device and new textures. With shared ones, the second round would no
    // longer test a first bind.
    for (CopyTargetBinding binding : {CopyTargetBinding::OwnActions, CopyTargetBinding::ExplicitLoad})
    {
        SCOPED_TRACE(testing::Message() << "binding " << int(binding));
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
        ASSERT_NE(nullptr, device) << m_Capture.Text();
        InstallGfxDevice(*device);
        ASSERT_NE(0, GetGraphicsCaps().copyTextureSupport);

        // Both textures are made before either result is checked, and both have the same size
        // because CopyTexture is given no rectangle.
        RenderTexture* source = MakeCopyTestTarget(kSize);
        RenderTexture* destination = MakeCopyTestTarget(kSize);
        ASSERT_NE(nullptr, source) << m_Capture.Text();
        ASSERT_NE(nullptr, destination) << m_Capture.Text();
        device->BeginFrame();
        RenderTexture::SetActive(source);
        ShaderPassContext context;
        GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, context);
        // The source stops being the active target before it is read by the copy, so neither
        // texture is bound through SetActive at that moment.
        RenderTexture::SetActive(nullptr);

        // The destination was never a target before the copy.
        device->CopyTexture(source->GetTextureID(), destination->GetTextureID());
        if (binding == CopyTargetBinding::OwnActions)
        {
            RenderTexture::SetActive(destination);
        }
        else
        {
            RenderSurfaceBase* color = destination->GetColorSurface();
            GfxRenderTargetSetup setup;
            BuildRenderSurfaceSetup(setup, 1, &color, nullptr, 0, -1, 0, 0);
            // Written after BuildRenderSurfaceSetup, which fills the setup and could overwrite an
            // earlier value. It asks for the existing contents of colour 0 to be kept.
            setup.colorLoadAction[0] = kLoadActionLoad;
            device->SetRenderTargets(setup);
        }
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, kSize, kSize, 0, 0)) << m_Capture.Text();
        // Byte offsets of three pixels at 4 bytes each: 0 is the first, (128 + 8) * 4 = 544 is
        // column 8 of row 8, and 255 * 4 = 1020 is the last. A copy that covers only part of the
        // texture is likely to miss one of them.
        for (int i : {0, (kSize * kSize / 2 + kSize / 2) * 4, (kSize * kSize - 1) * 4})
        {
            SCOPED_TRACE(testing::Message() << "byte " << i);
            // The buffer started as zeros, so 255 in red and alpha can only come from the
            // readback, not from bytes left unwritten.
            EXPECT_EQ(255, pixels[i]);
            EXPECT_EQ(0, pixels[i + 1]);
            EXPECT_EQ(0, pixels[i + 2]);
            EXPECT_EQ(255, pixels[i + 3]);
        }
        // The destination is unbound before it is destroyed; in the OwnActions round it is still
        // the active texture here.
        RenderTexture::SetActive(nullptr);
        device->EndFrame();
        DestroySingleObject(source);
        DestroySingleObject(destination);
        DestroyGfxDevice();
    }
}
