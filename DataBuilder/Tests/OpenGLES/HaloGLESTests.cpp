// Light halos drawn with the content's halo shader on the OpenGL ES device: three glows of
// different colours and sizes, one overlapping another and one faded by the camera's nearness,
// added over a dark clear, against one golden picture.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/Tests/CommandBufferTestTarget.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::string HaloGoldenPath()
{
    const std::string source = __FILE__;
    return source.substr(0, source.rfind("DataBuilder/Tests/OpenGLES/")) + "Runtime/Camera/Tests/Golden/Halos.png";
}

// The halo pass as a build makes it (the linked text in the vertex program, a fragment program
// without code) with the shader's states: added over the scene (one, one minus source colour),
// no depth write, both faces, depth test less-or-equal.
Shader* MakeHaloShaderGLES(const std::string& text)
{
    LinkedPassStateGLES state;
    state.destBlend = 6;
    state.destBlendAlpha = 6;
    state.zTest = 4;
    state.zWrite = 0;
    ShaderPass* pass = MakeLinkedPassGLES(
        "Hidden/Internal-Halo", text, kShaderProgramTypeGLES3,
        (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0), state);
    return MakeLinkedPassShaderGLES("Hidden/Internal-Halo", {pass});
}

TEST(HaloGLES, ThreeHalosMatchTheirGoldenPicture)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    LogCapture capture;
    std::string text;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Halo.shader", "HALO", {}, text)) << capture.Text();
    GfxDevice* device = InstallDirectGfxDeviceGLES();
    ASSERT_NE(nullptr, device) << capture.Text();
    {
        constexpr int kSize = 64;
        Shader* shader = MakeHaloShaderGLES(text);
        TestManagerSlot<GraphicsSettings> settings{ManagerContext::kGraphicsSettings};
        settings.Install().GetBuiltinShaderSettings(BuiltinShaderType::LightHalo).m_Shader = shader;
        RenderTexture* target = MakeCommandBufferTarget(kSize);

        // Three glows on game objects in front of a camera 5 units back: a large orange one, a
        // small green one overlapping it, and a blue one at 1.5 of its radii from the camera,
        // faded to about half.
        const struct
        {
            Vector3f position;
            ColorRGBA32 color;
            float size;
        } glows[] = {
            {Vector3f(-0.6f, 0.3f, 0.0f), ColorRGBA32(255, 140, 40, 255), 1.4f},
            {Vector3f(0.2f, 0.0f, 0.0f), ColorRGBA32(60, 230, 90, 255), 0.8f},
            {Vector3f(0.25f, -0.35f, 3.5f), ColorRGBA32(70, 110, 255, 255), 1.0f},
        };
        std::vector<GameObject*> objects;
        {
            HaloManager halos;
            for (const auto& glow : glows)
            {
                GameObject* go = CreateGameObject("Glow", "Transform", nullptr);
                ASSERT_NE(nullptr, go);
                objects.push_back(go);
                Transform* transform = go->QueryComponent<Transform>();
                transform->SetPosition(glow.position);
                const int32_t handle = halos.AddHalo(1);
                halos.UpdateHalo(handle, transform, glow.color, 1, glow.size);
            }

            device->BeginFrame();
            RenderTexture::SetActive(target);
            ShaderPassContext context;
            GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0.04f, 0.04f, 0.08f, 1.0f), 1.0f, 0, context);
            Matrix4x4f projection, view;
            projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
            view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
            device->SetProjectionMatrix(projection);
            device->SetViewMatrix(view);
            device->SetWorldMatrix(Matrix4x4f::identity);
            device->SetViewport(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
            HaloRenderContext haloContext;
            haloContext.passContext = &context;
            halos.RenderHalos(haloContext, view);
            EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();

            std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
            ASSERT_TRUE(device->ReadPixels(pixels.data(), 0, 0, kSize, kSize, 0, 0)) << capture.Text();
            // Read back bottom row first; the picture is kept the way up a person sees it.
            for (int row = 0; row < kSize / 2; ++row)
                std::swap_ranges(pixels.begin() + row * kSize * 4, pixels.begin() + (row + 1) * kSize * 4,
                                 pixels.begin() + (kSize - 1 - row) * kSize * 4);
            EXPECT_TRUE(MatchesGoldenImage(HaloGoldenPath(), pixels.data(), kSize, kSize, 3));
            RenderTexture::SetActive(nullptr);
            device->EndFrame();
        }
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go);
        DestroySingleObject(target);
        settings.Remove();
        DestroySingleObject(shader);
    }
    DestroyGfxDevice();
    GetGraphicsCaps() = savedCaps;
}
} // namespace
