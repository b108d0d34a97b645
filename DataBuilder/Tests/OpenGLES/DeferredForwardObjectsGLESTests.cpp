// What the deferred paths draw forward on the OpenGL ES device: a box with the content's lit
// shader goes through the G-buffer, a box with its vertex-lit "Standard" shader (no deferred
// pass) is drawn forward after the lighting. Linear red fog is on: deferred shading draws its
// forward objects without it, the light pre-pass path with it. Both paths add the forward box to
// the camera's depth-normals texture, read back before the transparent objects draw; and they
// draw their forward objects without dynamic batching, which the forward path does.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/BuiltinLightMeshesGLES.h"
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/FrameServicesGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/TemporaryReadbackGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Two parametrized tests render small box scenes through a camera set to one rendering path. The
// first compares the presented picture with a golden image and checks depths that a camera event
// callback copied out in the middle of the frame, passed through a file-level pointer. The second
// counts draw calls for one box and then for two, to see whether the boxes were batched. Both
// start the device first, install managers and shaders, build the scene and render, then release
// the scene before the shaders and the shaders before the device.
struct DeferredForwardCase
{
    int renderingPath;
    const char* golden;
};

class DeferredForwardObjectsGLESTest
    : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<DeferredForwardCase>>
{
};

// The executor is a plain function without user data, so the test hands over its vector through
// this pointer. It is set only around the render; while it is null the callback does nothing.
std::vector<float>* s_ForwardDepthNormals = nullptr;

// Acts on a single event, just before the transparent objects. The opaque forward objects are in
// the texture by then, and the temporary can still be read, which would not be certain once the
// frame has ended.
void ReadForwardDepthNormalsGLES(Camera&, int event)
{
    if (event == kCameraEventBeforeForwardAlpha && s_ForwardDepthNormals != nullptr)
        ReadTemporaryBuiltinGLES(4, kForwardLoopWidth, kForwardLoopHeight, *s_ForwardDepthNormals);
}

TEST_P(DeferredForwardObjectsGLESTest, AForwardBoxReachesTheDepthNormalsTextureAndTheFogOfItsPath)
{
    const DeferredForwardCase& c = GetParam();
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    // Worked out again for the device just started, since the next assertion and the choice of
    // path depend on it.
    GetGraphicsCaps().UpdateDeferredSupport();
    ASSERT_TRUE(GetGraphicsCaps().hasDeferredShadingPath);

    PresentedFramesGLES frames;
    // Declared outside the inner block because the shaders have to outlive the scene and the
    // materials that use them.
    std::vector<Shader*> shaders;
    std::vector<float> depthNormals;
    const FrameServicesGLES services = OpenFrameServicesGLES();
    // Kept so that the context can be given its earlier settings back at the end.
    Object* savedRenderSettings = GetManagerFromContext(ManagerContext::kRenderSettings);
    RenderSettings* renderSettings = CreateObjectFromCode<RenderSettings>();
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kRenderSettings, renderSettings));
    {
        std::string error;
        // The shaders are picked by their place in this list below, 0 for Lit up to 8 for the
        // depth-normals one, since the loader appends them in order. A name put in the middle
        // would shift the later indices.
        const bool loaded = LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader",
                                                    "Internal-DeferredShading.shader", "BlitCopy.shader",
                                                    "Internal-StencilWrite.shader", "Internal-PrePassLighting.shader",
                                                    "Internal-CombineDepthNormals.shader",
                                                    "Internal-DepthNormalsTexture.shader"},
                                                   shaders, error);
        // Both slots are declared before the scene, so the scene object is destroyed first when
        // the block ends.
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
        // A load that failed may have stopped after a few shaders, and index 8 would then be out
        // of range.
        if (loaded)
        {
            GraphicsSettings& settings = graphicsSettings.Install();
            settings.GetBuiltinShaderSettings(BuiltinShaderType::Deferred).m_Shader = shaders[3];
            settings.GetBuiltinShaderSettings(BuiltinShaderType::LegacyDeferred).m_Shader = shaders[6];
            settings.GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals).m_Shader = shaders[8];
            mapper.Install().AddShader(shaders[4]);
            mapper.Get()->AddShader(shaders[5]);
            mapper.Get()->AddShader(shaders[7]);
        }
        ForwardLoopSceneGLES scene;
        // `loaded` is tested first, so shaders 0 and 1 are not touched when the list may be too
        // short. FAIL returns from the test, so this branch has to undo the set-up itself,
        // destroying whatever shaders were loaded.
        if (!loaded || !shaders[0]->IsSupported() || !shaders[1]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            SetManagerInContext(ManagerContext::kRenderSettings, savedRenderSettings);
            DestroySingleObject(renderSettings);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error << m_Capture.Text();
        }
        // Fog the forward box's distance shows: about half of its colour becomes red.
        renderSettings->SetFogMode(RenderSettings::kFogLinear);
        renderSettings->SetFogColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        // Linear fog from 0 to 12 leaves (12 - d) / 12 of the colour at distance d, which is half
        // of it at 6.
        renderSettings->SetLinearFog(0.0f, 12.0f);
        renderSettings->SetUseFog(true);
        Texture* white = MakeWhiteTextureGLES();
        // The two materials get the same colour and texture, so a difference between the boxes
        // comes from their shaders and the way each is drawn.
        Material* lit = Material::CreateMaterial(shaders[0], 0);
        Material* vertexLit = Material::CreateMaterial(shaders[1], 0);
        for (Material* material : {lit, vertexLit})
        {
            material->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.9f, 0.9f, 0.85f, 1.0f));
            material->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        }
        const Quaternionf turn = EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f));
        // The lit box stands on the left and the vertex-lit one on the right, mirrored about the
        // centre and otherwise placed alike. The depth checks at the end rely on these sides.
        scene.AddObject(scene.box, lit, Vector3f(-1.3f, 0.0f, 0.5f), turn, 1.2f);
        scene.AddObject(scene.box, vertexLit, Vector3f(1.3f, 0.0f, 0.5f), turn, 1.2f);
        scene.camera->SetRenderingPath(c.renderingPath);
        scene.camera->SetHDR(false);
        scene.camera->SetDepthTextureMode(2);
        GameObject* lightObject = CreateGameObject("Light", "Transform", "Light", nullptr);
        lightObject->QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(0, 3, -3),
                                                                         EulerToQuaternion(Vector3f(0.4f, 0.4f, 0.0f)));
        Light* light = lightObject->QueryComponent<Light>();
        light->SetType(kLightDirectional);
        light->SetColor(ColorRGBAf(1, 1, 1, 1));
        light->SetIntensity(0.8f);
        // The test owns the returned meshes and destroys them once the frame is finished.
        const std::vector<Mesh*> volumes = InstallBuiltinLightMeshesGLES();
        // Comes after both boxes have been added, so the renderer scene is up to date when the
        // camera draws.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        // Pointer and callback are set just before the frame and cleared right after it, so no
        // later render writes into this test's local vector.
        s_ForwardDepthNormals = &depthNormals;
        SetCameraEventExecutor(&ReadForwardDepthNormalsGLES);
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device->EndFrame();
        SetCameraEventExecutor(nullptr);
        s_ForwardDepthNormals = nullptr;
        device->PresentFrame();
        // Rendering is finished before the objects that the frame used are destroyed.
        device->FinishRendering();
        // The deferred shading case draws its forward objects without fog, and this makes sure the
        // setting itself is still on after the frame.
        EXPECT_TRUE(renderSettings->GetUseFog()) << "the fog setting is back after the forward objects";
        DestroyObjectHighLevel(lightObject);
        for (Mesh* mesh : volumes)
            DestroySingleObject(mesh);
        GetBuiltinResources().UnloadAllResources();
        // The scene's objects use the materials, and the materials use the white texture and the
        // shaders, so they are released in that order.
        scene.Release();
        DestroySingleObject(lit);
        DestroySingleObject(vertexLit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    // The context gets its old settings back before the test's own are destroyed, so it never
    // points at a dead object.
    SetManagerInContext(ManagerContext::kRenderSettings, savedRenderSettings);
    DestroySingleObject(renderSettings);
    // The checks below need no device: the depths and the picture are already in CPU memory.
    CloseFrameServicesAndDeviceGLES(services);

    // The vector stays empty if the callback never ran. Stopping here also keeps depthAt from
    // reading past its end.
    ASSERT_EQ(size_t(kForwardLoopWidth) * kForwardLoopHeight * 4, depthNormals.size());
    // Four floats a pixel, row after row, with the depth in the third. Pixel (2, 2) is therefore
    // read at (2 * width + 2) * 4 + 2.
    const auto depthAt = [&](int x, int y) {
        return depthNormals[(size_t(y) * kForwardLoopWidth + size_t(x)) * 4 + 2];
    };
    const int row = kForwardLoopHeight / 2;
    // A corner pixel that no box covers, which shows that the near depths below come from the
    // boxes and not from the whole texture.
    EXPECT_NEAR(1.0f, depthAt(2, 2), 0.01f) << "the background keeps the far depth";
    EXPECT_LT(depthAt(kForwardLoopWidth / 2 - 15, row), 0.5f) << "the deferred box";
    // This is the pixel that shows the forward box was added to the texture; without it the far
    // depth of about 1 would remain here.
    EXPECT_LT(depthAt(kForwardLoopWidth / 2 + 15, row), 0.5f) << "the forward box";
    // The presented frames are shared under this mutex, so it is held for as long as they are
    // read.
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/" + c.golden, frames.frames[0].data(),
                                   frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

// Indexed by the rendering path's number, so the order matters: 1 gives Forward, 2 LightPrePass
// and 3 DeferredShading.
const char* const kRenderingPathNames[] = {"VertexLit", "Forward", "LightPrePass", "DeferredShading"};

// `batched` says whether a second box is expected to join the draw of the first on this path.
struct ForwardBatchingCase
{
    int renderingPath;
    bool batched;
};

class DeferredForwardBatchingGLESTest
    : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<ForwardBatchingCase>>
{
};

// With dynamic batching on in the build, the forward path batches two small boxes of one
// material; the deferred paths draw the same boxes forward without it.
TEST_P(DeferredForwardBatchingGLESTest, TheDeferredPathsDrawTheirForwardObjectsUnbatched)
{
    const ForwardBatchingCase& c = GetParam();
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    GetGraphicsCaps().UpdateDeferredSupport();
    const FrameServicesGLES services = OpenFrameServicesGLES();
    std::vector<Shader*> shaders;
    // One entry for each frame: first with one box, then with two.
    std::vector<uint32_t> drawCalls;
    {
        std::string error;
        // This list is shorter than the other test's and has its own indices: 0 is the vertex-lit
        // shader, 2 and 3 are the lighting shaders of the two deferred paths.
        const bool loaded = LoadContentShadersGLES({"Standard.shader", "Unlit.shader", "Internal-DeferredShading.shader",
                                                    "Internal-PrePassLighting.shader"},
                                                   shaders, error);
        TestManagerSlot<GraphicsSettings> graphicsSettings{ManagerContext::kGraphicsSettings};
        TestManagerSlot<BuildSettings> buildSettings{ManagerContext::kBuildSettings};
        // On for all three cases, so a path that does not batch does so by its own choice and not
        // because the build forbids it.
        buildSettings.Install().enableDynamicBatching = true;
        if (loaded)
        {
            GraphicsSettings& settings = graphicsSettings.Install();
            settings.GetBuiltinShaderSettings(BuiltinShaderType::Deferred).m_Shader = shaders[2];
            settings.GetBuiltinShaderSettings(BuiltinShaderType::LegacyDeferred).m_Shader = shaders[3];
        }
        ForwardLoopSceneGLES scene;
        if (!loaded || !shaders[0]->IsSupported() || !scene.Create(colored))
        {
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            DestroyGfxDevice();
            FAIL() << "scene set-up: " << error << m_Capture.Text();
        }
        Texture* white = MakeWhiteTextureGLES();
        // Both boxes use this one material, which they need in order to share a batch.
        Material* vertexLit = Material::CreateMaterial(shaders[0], 0);
        vertexLit->SetTexture(FastPropertyName::FromName("_MainTex"), white);
        const Quaternionf turn = EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f));
        scene.camera->SetRenderingPath(c.renderingPath);
        scene.camera->SetHDR(false);
        scene.camera->SetClearFlags(Camera::kSolidColor);
        // A camera that fell back to another path would make the draw counts say nothing about the
        // path being tested.
        EXPECT_EQ(c.renderingPath, scene.camera->GetActualRenderingPath());
        // The draws of a frame with one box, then with a second one beside it.
        for (float x : {-1.0f, 1.0f})
        {
            // The box from the first round stays in the scene, so the second round draws two. The
            // scene has to be updated again in each round to take in the new one.
            scene.AddObject(scene.box, vertexLit, Vector3f(x, 0.0f, 0.5f), turn, 1.0f);
            GetRendererUpdateManager().UpdateAll(GetRendererScene());
            device->BeginFrame();
            // Reset after the frame begins and read before it ends, so the count covers this
            // camera's draws alone.
            device->ResetFrameStats();
            scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
            drawCalls.push_back(device->GetFrameStats().draws.drawCalls);
            device->EndFrame();
            device->FinishRendering();
        }
        // The boxes go before their material, and the shaders only after this block.
        scene.Release();
        DestroySingleObject(vertexLit);
        DestroyWhiteTextureGLES(white);
    }
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    CloseFrameServicesAndDeviceGLES(services);
    // Batched, the second box joins the first one's draw; unbatched, it takes a draw of its own.
    ASSERT_EQ(2u, drawCalls.size());
    // Comparing the two frames cancels whatever else a path draws. If the first frame took 5
    // draws, the forward path must take 5 again and the deferred paths 6.
    EXPECT_EQ(c.batched ? drawCalls[0] : drawCalls[0] + 1, drawCalls[1]);
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

INSTANTIATE_TEST_SUITE_P(Paths, DeferredForwardBatchingGLESTest,
                         testing::Values(ForwardBatchingCase{1, true}, ForwardBatchingCase{3, false},
                                         ForwardBatchingCase{2, false}),
                         [](const testing::TestParamInfo<ForwardBatchingCase>& info) {
                             // The name becomes part of the test's name, and the three cases have
                             // different paths, so the names are unique as the test library
                             // requires.
                             return std::string(kRenderingPathNames[info.param.renderingPath]);
                         });

INSTANTIATE_TEST_SUITE_P(Paths, DeferredForwardObjectsGLESTest,
                         testing::Values(DeferredForwardCase{3, "DeferredShadingForwardBoxNoFog.png"},
                                         DeferredForwardCase{2, "LightPrePassForwardBoxFogged.png"}),
                         [](const testing::TestParamInfo<DeferredForwardCase>& info) {
                             const std::string golden = info.param.golden;
                             // Cut at the first dot because test names may not contain one:
                             // "LightPrePassForwardBoxFogged.png" gives
                             // "LightPrePassForwardBoxFogged".
                             return golden.substr(0, golden.find('.'));
                         });
} // namespace
