// A camera's depth texture on the OpenGL ES device: a box whose shader has a shadow caster pass,
// seen by a camera that asks for a depth texture (near 1, far 10, so the box's depths spread),
// and whose image filter draws that depth texture as grey into the back buffer with the content's
// depth copy shader. The box comes out darker (nearer) than the far white clear, against one
// golden picture, drawn directly and through the render thread. The same box in the depth-normals
// texture, drawn with the content's depth-normals shader in place of its "RenderType=Opaque"
// shader and copied out as colour, against another.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/BlitPassShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/CameraDepthBlitFilterGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// The fragment stage writes a constant colour because only the depth left by rasterising the box
// matters here.
const char* const kDepthCasterShaderSourceGLES = R"(#pragma tevra shader "Test/DepthCaster"
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
#pragma tevra subshader
#pragma tevra pass "CASTER"
#ifdef VERTEX
in vec4 in_POSITION0;
void main()
{
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(0.0);
}
#endif
)";

// The coloured pass and a shadow caster pass in one opaque shader.
Shader* MakeDepthCasterShaderGLES(const std::string& coloredText, const std::string& casterText)
{
    LinkedPassStateGLES state;
    // The channel mask names the vertex inputs the pass reads: position and colour here, position
    // alone for the caster below.
    ShaderPass* colored = MakeLinkedPassGLES("Test/DepthBox", coloredText, kShaderProgramTypeGLES3,
                                             (1 << kShaderChannelVertex) | (1 << kShaderChannelColor), state);
    ShaderPass* caster =
        MakeLinkedPassGLES("Test/DepthBox", casterText, kShaderProgramTypeGLES3, 1 << kShaderChannelVertex, state);
    // This tag is what marks the second pass as the shadow caster. Without it the shader would
    // hold two untagged passes and nothing to draw the box into the depth texture with.
    caster->m_Tags[kTagLightMode] = kTagShadowCaster;
    Shader* shader = MakeLinkedPassShaderGLES("Test/DepthBox", {colored, caster}, LinkedPassShaderFinishGLES::kBuilt);
    shader->GetRuntimeShader()->GetSubShader(0).m_RenderQueue = 2000;
    return shader;
}

// The depth copy drawn over the whole target.
Shader* MakeDepthCopyShaderGLES(const std::string& text)
{
    return MakeBlitPassShaderGLES("Hidden/BlitCopyDepth", text);
}

// The parameter is the threading mode: 0 draws directly, 2 goes through the render thread. Both
// must match the same golden picture.
class CameraDepthTextureGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<int>>
{
};

TEST_P(CameraDepthTextureGLESTest, ABoxInTheDepthTextureMatchesTheGoldenPicture)
{
    const int threadingMode = GetParam();
    std::string coloredText, copyText, casterText;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, coloredText)) << m_Capture.Text();
    ASSERT_TRUE(FindContentPassTextGLES("BlitCopyDepth.shader", "COPYDEPTH", {}, copyText)) << m_Capture.Text();
    ShaderCompileResult caster;
    ASSERT_TRUE(CompileShaderSource("DepthCaster.shader", kDepthCasterShaderSourceGLES, caster))
        << (caster.errors.empty() ? "" : caster.errors[0]);
    ASSERT_TRUE(FindPassTextGLES(caster, "CASTER", {}, casterText));

    GfxDevice* device = StartForwardLoopDeviceGLES(threadingMode);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    // Only mode 2 may give a threaded client; for mode 0 both sides of the comparison are false.
    EXPECT_EQ(threadingMode == 2, device->IsThreadedClient());
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToDepthTexture);
    // Remembers whether this test opens the pool itself, so that the teardown closes it only then
    // and leaves a pool that was already open alone.
    const bool ownPool = !IsRenderBufferPoolOpen();
    if (ownPool)
    {
        ASSERT_TRUE(InitializeRenderBufferManager());
    }
    // The blit filter dereferences the global pass context without a check, so one has to exist
    // before the cameras render.
    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }

    // Declared outside the inner scope because the presented picture is compared after the scene
    // and the device are gone.
    PresentedFramesGLES frames;
    {
        Shader* boxShader = MakeDepthCasterShaderGLES(coloredText, casterText);
        Material* boxMaterial = Material::CreateMaterial(boxShader, 0);
        boxMaterial->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1, 1, 1, 1));
        Shader* copyShader = MakeDepthCopyShaderGLES(copyText);
        Material* copyMaterial = Material::CreateMaterial(copyShader, 0);
        // The kind is left at its default of 3, the depth texture. The call also zeroes the run
        // count, so the check after the render counts this render alone.
        SetCameraDepthBlitMaterialGLES(copyMaterial);
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(coloredText));
        // The box gets its material explicitly, since it needs the shader with the caster pass.
        // The rotation turns its faces at an angle to the camera, so depth varies across them.
        scene.AddObject(scene.box, boxMaterial, Vector3f(0.2f, 0.0f, 0.0f), EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f)),
                        2.0f);
        // Hands the new box over to the renderer scene, which has to happen before the cameras
        // render from it.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        Camera& camera = *scene.camera;
        // With a perspective projection the stored depth is far * (z - near) / (z * (far - near)).
        // At distance 5 that is 10 * 4 / (5 * 9) = 0.89 and at 3.5 it is 10 * 2.5 / (3.5 * 9) =
        // 0.79, a visible step in grey. A near of 0.3 and a far of 1000 would give 0.94 and 0.91.
        camera.SetNear(1.0f);
        camera.SetFar(10.0f);
        camera.SetClearFlags(Camera::kSolidColor);
        // The depth copy covers the whole target, so this dark red can show in the picture only if
        // the filter did not draw.
        camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.0f, 0.0f, 1.0f));
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
        // Mode 1 goes with kind 3 in the blit filter, as mode 2 goes with kind 4 in the
        // depth-normals test. If the two disagree, the filter asks for a texture the camera was
        // not told to make.
        camera.SetDepthTextureMode(1);
        ImageFilter filter;
        // The callback casts this behaviour to Camera with a static_cast, so it must be the camera
        // itself and not some other component.
        filter.behaviour = &camera;
        filter.callback = &CameraDepthBlitFilterGLES;
        camera.GetImageFilters().AddImageFilter(filter);

        device->BeginFrame();
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        device->EndFrame();
        device->PresentFrame();
        // In mode 2 the drawing runs on another thread, so it has to finish before the materials
        // and shaders it uses are destroyed below.
        device->FinishRendering();
        // Must be read before the material is set to null further down, since that call resets the
        // count.
        EXPECT_EQ(GetCameraDepthBlitRunsGLES(), 1);
        EXPECT_EQ(camera.GetDepthTexture(), nullptr) << "back in the pool after the render";

        // Users go before what they use: the scene with its box first, then the filter's pointer
        // to the copy material, then each material ahead of its shader.
        scene.Release();
        SetCameraDepthBlitMaterialGLES(nullptr);
        DestroySingleObject(copyMaterial);
        DestroySingleObject(copyShader);
        DestroySingleObject(boxMaterial);
        DestroySingleObject(boxShader);
    }
    // Pooled render buffers are collected while the device that owns their graphics resources
    // still exists.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
    if (ownPool)
        CleanupRenderBufferManager();

    // The frames are guarded by a mutex because they can be recorded from the render thread. The
    // size check below has to be an ASSERT, as frames[0] is read right after it.
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/CameraDepthTextureBox.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
    // A picture can match although a shader message was logged, so the log is checked as well.
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
INSTANTIATE_TEST_SUITE_P(ThreadingModes, CameraDepthTextureGLESTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Direct" : "RenderThread");
                         });
// Adds a graphics settings slot to the picture fixture, because the depth-normals shader is looked
// up through those settings and not through the box's material.
class CameraDepthNormalsGLESTest : public ForwardLoopPictureFixtureGLES<>
{
protected:
    TestManagerSlot<GraphicsSettings> m_Graphics{ManagerContext::kGraphicsSettings};
};

TEST_F(CameraDepthNormalsGLESTest, ABoxInTheDepthNormalsTextureMatchesTheGoldenPicture)
{
    std::string coloredText, normalsText, copyText;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, coloredText)) << m_Capture.Text();
    ASSERT_TRUE(FindContentPassTextGLES("Internal-DepthNormalsTexture.shader", "DEPTHNORMALS", {}, normalsText))
        << m_Capture.Text();
    ASSERT_TRUE(FindContentPassTextGLES("BlitCopy.shader", "COPY", {}, copyText)) << m_Capture.Text();
    // This test runs in mode 0 only, so it creates, installs and sizes the device itself.
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    // The back buffer size decides the size of the presented frame, and so has to agree with the
    // golden picture.
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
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
    GraphicsSettings& graphics = m_Graphics.Install();
    const int32_t renderType = ShaderTags::GetTagID("RenderType");
    const int32_t opaque = ShaderTags::GetTagID("Opaque");

    PresentedFramesGLES frames;
    {
        LinkedPassStateGLES state;
        // Normals are read besides positions, as this pass stores both depth and direction; there
        // is no colour input.
        ShaderPass* pass = MakeLinkedPassGLES("Hidden/Internal-DepthNormalsTexture", normalsText, kShaderProgramTypeGLES3,
                                              (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal), state);
        Shader* normals = MakeLinkedPassShaderGLES("Hidden/Internal-DepthNormalsTexture", {pass},
                                                   LinkedPassShaderFinishGLES::kBuilt);
        // Replacement pairs subshaders by tag: this one draws objects whose own subshader has the
        // same RenderType value. The box's shader gets the matching tag below, and without either
        // one the box would be missing from the texture.
        normals->GetRuntimeShader()->GetSubShader(0).m_Tags[renderType] = opaque;
        // The entry is held by reference, so the writes below change the installed settings
        // directly. They must be in place before the render.
        BuiltinShaderSettings& entry = graphics.GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals);
        entry.m_Shader = normals;
        entry.m_Mode = 1;
        Shader* copyShader = MakeBlitPassShaderGLES("Hidden/BlitCopy", copyText);
        Material* copyMaterial = Material::CreateMaterial(copyShader, 0);
        // Kind 4 makes the filter fetch the depth-normals texture, which is copied out as plain
        // colour.
        SetCameraDepthBlitMaterialGLES(copyMaterial, 4);

        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(coloredText));
        scene.opaqueShader->GetRuntimeShader()->GetSubShader(0).m_Tags[renderType] = opaque;
        // Unlike the depth test, no material is passed here: the box uses the scene's opaque
        // shader, tagged just above.
        scene.AddBox(Vector3f(0.2f, 0.0f, 0.0f), 2.0f);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        Camera& camera = *scene.camera;
        camera.SetNear(1.0f);
        camera.SetFar(10.0f);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
        camera.SetDepthTextureMode(2);
        ImageFilter filter;
        filter.behaviour = &camera;
        filter.callback = &CameraDepthBlitFilterGLES;
        camera.GetImageFilters().AddImageFilter(filter);

        device->BeginFrame();
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        EXPECT_EQ(GetCameraDepthBlitRunsGLES(), 1);

        scene.Release();
        SetCameraDepthBlitMaterialGLES(nullptr);
        // The settings still point at the depth-normals shader, so the pointer is cleared before
        // that shader is destroyed.
        entry.m_Shader = nullptr;
        DestroySingleObject(copyMaterial);
        DestroySingleObject(copyShader);
        DestroySingleObject(normals);
    }
    // The settings go only after the last use of the entry, which refers into them.
    m_Graphics.Remove();
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
    if (ownPool)
        CleanupRenderBufferManager();

    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/CameraDepthNormalsBox.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
