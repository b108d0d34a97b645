// A camera with the skybox clear flags draws the content's two skybox kinds on the OpenGL ES
// device: the procedural sky on the tessellated sphere in the left half, the six-sided sky (a
// colour per face) from the shared cube in the right half, both looking a little upwards so that
// the horizon and the faces above and beside it show. The picture matches a golden one.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/SkyShaderGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox/SkyboxRendering.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The picture is two square halves, 128 / 2 = 64 by 64 pixels each, which is why the camera's
// aspect is set to 1. Changing either size means changing the aspect and the golden picture too.
constexpr int kSkyWidth = 128;
constexpr int kSkyHeight = 64;
std::string SkyboxGoldenPath()
{
    return std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/SkyboxProceduralAndSixSided.png";
}

// There is no fixture here, so the test itself saves the graphics caps, the render settings slot
// and the shader pass context state, and puts them back at the end.
TEST(SkyboxGLES, ACameraDrawsBothSkyboxKindsLikeTheGoldenPicture)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string proceduralText;
    ASSERT_TRUE(FindContentPassTextGLES("Skybox-Procedural.shader", "SKY", {}, proceduralText));
    // The face order here is shared with faceColors and faceTextures below: one index picks the
    // pass, the colour and the texture property, so the three tables must be reordered together.
    const char* const faceNames[6] = {"FRONT", "BACK", "LEFT", "RIGHT", "UP", "DOWN"};
    std::vector<std::string> faceTexts(6);
    for (int face = 0; face < 6; ++face)
        ASSERT_TRUE(FindContentPassTextGLES("Skybox-6Sided.shader", faceNames[face], {}, faceTexts[size_t(face)]));

    SetRenderingInterfaceGLES(3);
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    // The cast relies on the real device being the OpenGL ES one installed just above. This size
    // is what the presented frame is expected to have.
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kSkyWidth, kSkyHeight);
    // Creates the global context only if there is none, and remembers that, so a context that was
    // already there is not deleted at the end.
    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }
    Object* savedSettings = GetManagerFromContext(ManagerContext::kRenderSettings);

    PresentedFramesGLES frames;
    // Objects to destroy at the end, from front to back, so the order in this list is the order of
    // destruction.
    std::vector<Object*> made;
    {
        Shader* procedural = MakeSkyShaderGLES("Skybox/Procedural", {proceduralText});
        Shader* sixSided = MakeSkyShaderGLES("Skybox/6 Sided", faceTexts);
        made.push_back(procedural);
        made.push_back(sixSided);
        Material* sky = MakeProceduralSkyMaterialGLES(procedural);
        Material* cube = Material::CreateMaterial(sixSided, 0);
        // Inserted at the front so that the materials are destroyed before the shaders they use:
        // the list becomes sky, cube, procedural, sixSided, and later settings.
        made.insert(made.begin(), {sky, cube});
        cube->SetColor(FastPropertyName::FromName("_Tint"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        cube->SetFloat(FastPropertyName::FromName("_Exposure"), 1.0f);
        // One plain colour per face: red front, cyan back, green left, magenta right, white up,
        // dark grey down.
        const uint8_t faceColors[6][4] = {{220, 40, 40, 255},   {40, 200, 200, 255}, {40, 180, 60, 255},
                                          {190, 50, 190, 255},  {240, 240, 240, 255}, {60, 60, 60, 255}};
        const char* const faceTextures[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};
        std::vector<TextureID> textures;
        // The textures are bare device ids without texture objects, so they are written straight
        // into the material's shared property data. The acquire is paired with the Release after
        // the loop.
        SharedMaterialData* cubeData = cube->AcquireSharedMaterialData();
        ASSERT_NE(nullptr, cubeData);
        for (int face = 0; face < 6; ++face)
        {
            const TextureID id = device->CreateDeviceTextureID();
            // A single RGBA texel, 1 x 1 x 4 = 4 bytes, so each face shows one flat colour
            // wherever it is sampled.
            device->UploadTexture2D(id, 2, faceColors[face], 4, 1, 1, kFormatRGBA8_UNorm, 1, 0);
            GfxTextureSamplerSettings sampler;
            sampler.filterMode = 0;
            sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
            device->SetTextureParams(id, sampler);
            textures.push_back(id);
            cubeData->properties.SetTextureWithSize(
                TexturePropertyKey(FastPropertyName::FromName(faceTextures[face]).index), id, 1, 1, 1.0f, 1.0f);
        }
        cubeData->Release();

        RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
        made.push_back(settings);
        // RenderSkybox is given no material; the loop below chooses the sky through these
        // settings, so they have to be installed in the manager slot first.
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kRenderSettings, settings));
        GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        ASSERT_NE(nullptr, eye);
        Camera& camera = *eye->QueryComponent<Camera>();
        camera.SetClearFlags(Camera::kSkybox);
        // Reaches 50 degrees to each side of the view axis. Through the middle of the picture that
        // spans from 80 degrees left to 20 degrees right, and from 30 degrees below the horizon to
        // 70 above, so the front, left and up faces all come into view.
        camera.SetFov(100.0f);
        camera.SetAspect(1.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        // Turned 30 degrees to the left of +z and 20 degrees up.
        const float yaw = -30.0f * 3.14159265f / 360.0f, pitch = -20.0f * 3.14159265f / 360.0f;
        // A quaternion holds the sine and cosine of half the angle, hence the division by 360
        // instead of 180: -30 degrees gives a half angle of -15, so y is about -0.259 and w about
        // 0.966.
        const Quaternionf turn(0.0f, std::sin(yaw), 0.0f, std::cos(yaw));
        const Quaternionf tilt(std::sin(pitch), 0.0f, 0.0f, std::cos(pitch));
        // The tilt applies first and the turn about the vertical axis second, which keeps the
        // horizon level; the other order would roll the view. The eye is away from the origin, so
        // a sky that did not follow it would be drawn displaced.
        eye->QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(3.0f, 1.0f, -2.0f), turn * tilt);

        device->BeginFrame();
        const ColorRGBAf black(0, 0, 0, 1);
        // Clears the whole target once, before the viewport is narrowed to one half at a time.
        device->Clear(kGfxClearAll, &black, 1.0f, 0);
        device->SetViewMatrix(camera.GetWorldToCameraMatrix());
        const Material* kinds[2] = {sky, cube};
        for (int half = 0; half < 2; ++half)
        {
            settings->SetSkyboxMaterial(const_cast<Material*>(kinds[half]));
            // Half 0 starts at x = 0 and half 1 at 1 * 128 / 2 = 64, each 64 wide.
            const Rectf rect(float(half * kSkyWidth / 2), 0.0f, float(kSkyWidth / 2), float(kSkyHeight));
            device->SetViewport(rect);
            // A skybox camera clears depth and stencil only: the sky paints every pixel.
            Camera::ClearWithFlags(Camera::kSkybox, ColorRGBAf(1, 0, 1, 1), true, false, rect);
            // A pixel the sky missed would keep the black of the first clear, or show magenta if
            // the clear above had touched colour.
            camera.RenderSkybox();
        }
        device->EndFrame();
        device->PresentFrame();
        // Waits for the drawing to finish before the textures it samples are deleted.
        device->FinishRendering();
        for (TextureID id : textures)
            device->DeleteTexture(id);
        // Put back before the loop below destroys the settings, so the slot is not left pointing
        // at a dead object.
        SetManagerInContext(ManagerContext::kRenderSettings, savedSettings);
        DestroyObjectHighLevel(eye);
        for (Object* object : made)
            DestroySingleObject(object);
    }
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
    SetRenderingInterfaceGLES(3);
    // Restored after the device is gone, so later tests see the caps as they were before it was
    // installed.
    GetGraphicsCaps() = savedCaps;

    std::lock_guard<std::mutex> lock(frames.mutex);
    // Both halves are drawn between one BeginFrame and EndFrame and presented once, so there is
    // exactly one picture; the assert also guards the indexing below.
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(SkyboxGoldenPath(), frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
}
} // namespace
