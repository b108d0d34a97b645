// The content's vertex-lit textured shader drawing a 2 x 2 checker quad under one directional
// light through a perspective camera on the OpenGL ES device, at OpenGL ES 3.0 and 3.2 and through
// the render thread, against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Two tests draw the same quad, camera and light into a back buffer of one size and compare the
// single presented frame with the same picture. They differ in how the shader is bound: the
// parameterised test builds the variant itself and binds it by hand, the other applies a whole
// pass that picks its variant. The rendering interface and threading mode are global settings, so
// they are chosen before the device is created. Everything made on the device lives in an inner
// block that ends before DestroyGfxDevice, and the frames are checked only after that.
constexpr int kQuadWidth = 96;
constexpr int kQuadHeight = 72;
// Position, normal and the first texture coordinate.
constexpr int32_t kQuadChannels = (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal) | (1 << kShaderChannelTexCoord0);

std::string LitQuadGoldenPath()
{
    return std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/LitTexturedQuad.png";
}

struct QuadCase
{
    // Becomes the suffix of the test's name through the generator at the end, so it must be unique
    // and hold only letters, digits or underscores.
    const char* name;
    // 0 draws directly and 2 goes through a render thread; the test checks that the created device
    // agrees.
    int threadingMode;
    int level;
};

class LitTexturedQuadGLESTest : public testing::TestWithParam<QuadCase>
{
protected:
    // The capabilities are one global object that the test's device may change, so a full copy is
    // kept and written back in TearDown.
    void SetUp() override { m_SavedCaps = GetGraphicsCaps(); }
    void TearDown() override
    {
        SetRenderingInterfaceGLES(3);
        // The pass test below sets no threading mode of its own, so a mode 2 left behind here
        // would carry over into it.
        SetGfxThreadingMode(0);
        GetGraphicsCaps() = m_SavedCaps;
    }


    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
};

TEST_P(LitTexturedQuadGLESTest, MatchesTheGoldenPicture)
{
    const QuadCase& c = GetParam();
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Standard.shader", "VERTEXLIT", {}, text));

    // The interface number is not the context level: ES 3.2 maps to 6, and another level to its
    // own value plus one. The level that was really reached is checked on the device below.
    SetRenderingInterfaceGLES(c.level == kGLES32 ? 6 : c.level + 1);
    SetGfxThreadingMode(c.threadingMode);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    EXPECT_EQ(c.threadingMode == 2, device->IsThreadedClient());
    {
        const bool bracket = device->IsThreadedClient();
        // The size is set on the real device and not through the client, so with a render thread
        // its ownership is taken first and handed back before the client is used again.
        if (bracket)
            device->AcquireThreadOwnership();
        GfxDeviceGLES* real = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
        ASSERT_NE(nullptr, real);
        EXPECT_EQ(c.level, real->GetContextLevel());
        real->SetBackBufferSize(kQuadWidth, kQuadHeight);
        if (bracket)
            device->ReleaseThreadOwnership();
    }

    PresentedFramesGLES frames;
    {
        // The text is passed as bytes with an explicit size. The variant belongs to this block and
        // so is destroyed while the device still exists.
        ShaderSubProgram variant("Standard", kShaderProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size(), nullptr, ShaderKeywordSet());
        ASSERT_NE(nullptr, variant.EnsureGpuProgram()) << m_Capture.Text();
        ASSERT_TRUE(variant.HasSupportedGpuProgram()) << m_Capture.Text();

        LitQuadSceneGLES scene;
        scene.Create(*device);
        ShaderPropertySheet material(kMemShader);
        MakeTexturedMaterialGLES(material, scene.checker);

        GfxRasterState twoSided;
        // With culling off the quad is drawn whichever way its corners wind, so the turned quad
        // cannot vanish from the picture.
        twoSided.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(twoSided));
        device->SetDepthState(device->CreateDepthState(GfxDepthState()));

        device->BeginFrame();
        const ColorRGBAf sky(0.55f, 0.7f, 0.85f, 1.0f);
        device->Clear(kGfxClearAll, &sky, 1.0f, 0);
        // Camera and light are set before the pass is bound, so the values bound for the draw can
        // come from this frame.
        scene.SetCameraAndLight(*device, kQuadWidth, kQuadHeight);
        BindPassVariantGLES(*device, variant, material);
        scene.Draw(*device);
        device->EndFrame();
        device->PresentFrame();
        // The drawing is finished before the scene's resources are released, as submitted draws
        // may still use them.
        device->FinishRendering();
        scene.Release(*device);
    }
    DestroyGfxDevice();

    std::lock_guard<std::mutex> lock(frames.mutex);
    // These checks stop the test on failure, because the comparison reads frames[0] with this
    // width and height.
    ASSERT_EQ(1u, frames.frames.size());
    ASSERT_EQ(uint32_t(kQuadWidth), frames.width);
    ASSERT_EQ(uint32_t(kQuadHeight), frames.height);
    EXPECT_TRUE(MatchesGoldenImage(LitQuadGoldenPath(), frames.frames[0].data(), frames.width, frames.height, 2));
    // A picture can match even though the shader code logged a complaint, so the log is checked as
    // well.
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("OpenGL ES: prepared values")) << m_Capture.Text();
}

// The same quad drawn the way the renderer draws: the pass applied for the draw, which selects the
// variant, makes its program on first use and binds its values from the material and the pass
// context.
TEST(LitTexturedQuadApplyPassGLES, MatchesTheGoldenPicture)
{
    StopObjectModelForTests();
    EngineInitializationOptions options;
    options.linkedClassModule = "Tests";
    ASSERT_TRUE(InitializeEngineNoGraphics(options));
    // Copied after the engine has started and written back before CleanupEngine, so the engine
    // shuts down with the capabilities it started with.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Standard.shader", "VERTEXLIT", {}, text));

    SetRenderingInterfaceGLES(3);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << capture.Text();
    InstallGfxDevice(*device);
    // No ownership is taken here, unlike in the test above: the device is driven directly, without
    // a render thread.
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kQuadWidth, kQuadHeight);

    PresentedFramesGLES frames;
    {
        // The pass as a build makes it: a vertex program holding the linked GLES text, and a
        // fragment program without code (the vertex stage's program runs it).
        ShaderPass* pass = MakeLinkedPassGLES("Standard", text, kShaderProgramTypeGLES3, kQuadChannels,
                                              LinkedPassStateGLES());

        LitQuadSceneGLES scene;
        scene.Create(*device);
        ShaderPropertySheet material(kMemShader);
        MakeTexturedMaterialGLES(material, scene.checker);
        // Nothing is set in the context, so the material's own values come from the sheet passed
        // beside it.
        ShaderPassContext context;

        device->BeginFrame();
        const ColorRGBAf sky(0.55f, 0.7f, 0.85f, 1.0f);
        device->Clear(kGfxClearAll, &sky, 1.0f, 0);
        scene.SetCameraAndLight(*device, kQuadWidth, kQuadHeight);
        // The vertex channels the variant reads come back.
        EXPECT_EQ(kQuadChannels, pass->ApplyPass(0, &material, context, nullptr, 0, nullptr, nullptr)) << capture.Text();
        scene.Draw(*device);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        scene.Release(*device);
        // The pass is a raw pointer that no scope frees, so it is released by hand while the
        // device is still there.
        pass->Release();
    }
    DestroyGfxDevice();
    SetRenderingInterfaceGLES(3);
    GetGraphicsCaps() = savedCaps;
    CleanupEngine();

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(LitQuadGoldenPath(), frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
}

// Both context levels run directly, and the render thread repeats ES 3.0 only. All three cases
// share one picture, so a difference between them shows up as a failed comparison.
INSTANTIATE_TEST_SUITE_P(Devices, LitTexturedQuadGLESTest,
                         testing::Values(QuadCase{"DirectES30", 0, kGLES30}, QuadCase{"DirectES32", 0, kGLES32},
                                         QuadCase{"RenderThreadES30", 2, kGLES30}),
                         [](const testing::TestParamInfo<QuadCase>& info) { return std::string(info.param.name); });
} // namespace
