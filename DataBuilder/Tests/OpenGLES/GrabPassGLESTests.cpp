// Grab passes in a camera's forward render loop on the OpenGL ES device: a shader compiled from
// source with a grab pass and a pass that draws the grabbed picture inverted, on quads in front of
// two boxes. A named grab texture is grabbed once a frame, at the first quad, and shared (the
// second quad shows the boxes inverted once, also where it covers the first quad); the next
// frame, with a box moved, grabs again (directly and through the render thread). The default
// "_GrabTexture" is grabbed at each quad, so the second quad inverts the first one back. Each
// frame against its golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The grab pass takes the texture name given in place of TEXTURE ("" for the default one).
std::string GrabInvertShaderText(const std::string& texture)
{
    const std::string sampler = texture.empty() ? "_GrabTexture" : texture;
    return "#pragma tevra shader \"Test/GrabInvert\"\n"
           "uniform mat4 tevra_ObjectToWorld;\n"
           "uniform mat4 tevra_MatrixVP;\n"
           "#pragma tevra subshader\n"
           "#pragma tevra tags Queue=Transparent\n"
           "#pragma tevra grabpass " +
           texture +
           "\n"
           "#pragma tevra pass \"INVERT\"\n"
           "#pragma tevra state zwrite off\n"
           "#ifdef VERTEX\n"
           "in vec4 in_POSITION0;\n"
           "out vec3 vs_CLIP;\n"
           "void main()\n"
           "{\n"
           "    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));\n"
           "    vs_CLIP = gl_Position.xyw;\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform sampler2D " +
           sampler +
           ";\n"
           "in vec3 vs_CLIP;\n"
           "layout(location = 0) out vec4 SV_Target0;\n"
           "void main()\n"
           "{\n"
           "    vec2 uv = vs_CLIP.xy / vs_CLIP.z * 0.5 + 0.5;\n"
           "    SV_Target0 = vec4(vec3(1.0) - texture(" +
           sampler +
           ", uv).rgb, 1.0);\n"
           "}\n"
           "#endif\n";
}

struct GrabPassCaseGLES
{
    int threadingMode;
    const char* texture;
    // One golden picture per frame; the second frame moves the left box up.
    std::vector<const char*> goldens;
};

class GrabPassGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<GrabPassCaseGLES>>
{
};

TEST_P(GrabPassGLESTest, QuadsInvertWhatIsBehindThem)
{
    const GrabPassCaseGLES param = GetParam();
    std::string coloredText;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, coloredText));
    GfxDevice* device = StartForwardLoopDeviceGLES(param.threadingMode);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    // The grab textures come from the temporary pool.
    const bool ownPool = !IsRenderBufferPoolOpen();
    if (ownPool)
    {
        ASSERT_TRUE(InitializeRenderBufferManager());
    }
    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }
    Object* savedSettings = GetManagerFromContext(ManagerContext::kRenderSettings);
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kRenderSettings, settings));

    std::string error;
    Shader* grabShader = LoadSourceShaderGLES("GrabInvert.shader", GrabInvertShaderText(param.texture), error);
    ASSERT_NE(nullptr, grabShader) << error;
    Material* grabMaterial = Material::CreateMaterial(grabShader, 0);

    PresentedFramesGLES frames;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(coloredText));
        GameObject* left = scene.AddBox(Vector3f(-0.9f, -0.3f, 0.5f), 1.3f);
        scene.AddBox(Vector3f(0.9f, -0.2f, 1.5f), 1.6f);
        // The farther quad draws first; the nearer one overlaps its right half.
        scene.AddObject(scene.quad, grabMaterial, Vector3f(-0.5f, 0.0f, -1.0f), Quaternionf::identity(), 1.6f);
        scene.AddObject(scene.quad, grabMaterial, Vector3f(0.4f, 0.2f, -2.0f), Quaternionf::identity(), 1.2f);
        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        for (size_t frame = 0; frame < param.goldens.size(); ++frame)
        {
            if (frame == 1)
                left->QueryComponent<Transform>()->SetPosition(Vector3f(-0.9f, 0.6f, 0.5f));
            GetRendererUpdateManager().UpdateAll(GetRendererScene());
            device->BeginFrame();
            scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
            device->EndFrame();
            device->PresentFrame();
        }
        device->FinishRendering();
        scene.Release();
    }
    DestroySingleObject(grabMaterial);
    DestroySingleObject(grabShader);
    SetManagerInContext(ManagerContext::kRenderSettings, savedSettings);
    DestroySingleObject(settings);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
    if (ownPool)
        CleanupRenderBufferManager();

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(param.goldens.size(), frames.frames.size());
    for (size_t frame = 0; frame < param.goldens.size(); ++frame)
    {
        SCOPED_TRACE(param.goldens[frame]);
        EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/" + param.goldens[frame],
                                       frames.frames[frame].data(), frames.width, frames.height, 2));
    }
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("out of bounds")) << m_Capture.Text();
}

INSTANTIATE_TEST_SUITE_P(
    NamedAndDefaultGrabTextures, GrabPassGLESTest,
    testing::Values(GrabPassCaseGLES{0, "_BehindTex", {"GrabPassNamedFrame1.png", "GrabPassNamedFrame2.png"}},
                    GrabPassCaseGLES{2, "_BehindTex", {"GrabPassNamedFrame1.png", "GrabPassNamedFrame2.png"}},
                    GrabPassCaseGLES{0, "", {"GrabPassDefault.png"}}),
    [](const testing::TestParamInfo<GrabPassCaseGLES>& info) {
        return std::string(info.param.threadingMode == 0 ? "Direct" : "RenderThread") +
               (info.param.texture[0] != '\0' ? "Named" : "Default");
    });
} // namespace
