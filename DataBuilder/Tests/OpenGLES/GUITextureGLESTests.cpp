// GUI texture drawing on the OpenGL ES device with the content's two GUI shaders: a framed texture
// stretched by its nine-slice borders (corners kept, middle stretched) through the default
// material, the same texture without borders and with a half-transparent green tint over it, and a
// rounded outline drawn through the rounded-rectangle shader, against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class GUITextureGLESTest : public ForwardLoopPictureFixtureGLES<>
{
};

TEST_F(GUITextureGLESTest, NineSliceTintedAndRoundedDrawsMatchTheirGoldenPicture)
{
    // Threading mode 0: the frame is drawn directly, not through the render thread.
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    // Has to exist before PresentFrame, as the picture compared at the end is read from it.
    PresentedFramesGLES frames;
    std::vector<Shader*> shaders;
    std::string error;
    const bool loaded =
        LoadContentShadersGLES({"Internal-GUITexture.shader", "Internal-GUIRoundedRect.shader"}, shaders, error);
    {
        TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
        ASSERT_TRUE(loaded) << error;
        ScriptMapper& names = mapper.Install();
        for (Shader* shader : shaders)
            names.AddShader(shader);
        Texture* frame = MakeGUIFrameTextureGLES();
        // Relies on the shaders coming back in the order they were asked for: index 1 is the
        // rounded rectangle.
        Material* rounded = Material::CreateMaterial(shaders[1], 0);

        // True only if there was no context and this test made one, so the teardown leaves an
        // existing context alone.
        const bool ownPassContext = GetGlobalShaderPassContextPtr() == nullptr && CreateGlobalShaderPassContext();
        device->BeginFrame();
        ShaderPassContext& context = *GetGlobalShaderPassContextPtr();
        GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0.08f, 0.08f, 0.1f, 1.0f), 1.0f, 0, context);
        // Pixel coordinates with y growing downward, as the GUI draws.
        Matrix4x4f projection;
        // Left 0, right 96, bottom 72, top 0: pixel (0, 0) maps to the top left corner and (48,
        // 36) to the centre. With the viewport of the same size, one unit is one pixel.
        projection.SetOrtho(0.0f, float(kForwardLoopWidth), float(kForwardLoopHeight), 0.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetWorldMatrix(Matrix4x4f::identity);
        device->SetViewport(Rectf(0.0f, 0.0f, float(kForwardLoopWidth), float(kForwardLoopHeight)));

        const Vector4f zero(0, 0, 0, 0);
        const ColorRGBA32 white(255, 255, 255, 255);
        // Covers x 6 to 62 and y 6 to 38. With borders of 4 on each side, the stretched middle is
        // 48 x 24.
        DrawGUITexture(Rectf(6, 6, 56, 32), frame, Rectf(0, 0, 1, 1), 4, 4, 4, 4, white, zero, zero, nullptr, -1);
        // Overlaps the first draw in x 44 to 62 and y 26 to 38, so the picture also shows the tint
        // blended over it; the order of the draws matters.
        DrawGUITexture(Rectf(44, 26, 44, 26), frame, ColorRGBA32(80, 255, 120, 150), nullptr, -1);
        // The one draw with a material of its own and non-zero vectors; its texture borders are 0,
        // so nothing is sliced.
        DrawGUITexture(Rectf(10, 44, 44, 22), frame, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(255, 230, 140, 255),
                       Vector4f(3, 3, 3, 3), Vector4f(9, 9, 9, 9), rounded, -1);
        device->EndFrame();
        device->PresentFrame();
        // Rendering is finished before the log is checked and before the material, texture and
        // shaders the frame used are destroyed.
        device->FinishRendering();
        EXPECT_FALSE(m_Capture.Contains("DrawGUITexture")) << m_Capture.Text();
        EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();

        if (ownPassContext)
            DeleteGlobalShaderPassContext();
        DestroySingleObject(rounded);
        DestroyWhiteTextureGLES(frame);
        mapper.Remove();
    }
    // Destroyed after the mapper they were added to is removed and after the material made from
    // one of them, but before the device goes.
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    DestroyGfxDevice();

    // The frames are read under their mutex, and the count is asserted first so that frames[0]
    // exists.
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/GUITextureNineSliceTintRounded.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
}
} // namespace
