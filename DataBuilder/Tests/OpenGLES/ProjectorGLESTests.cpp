// A projector on the OpenGL ES device: a box of the forward-loop scene, and a projector in front of
// it whose material multiplies what it covers by a stripe pattern in its texture space, fading
// past its clip range. The pattern lands on the box only, bent over its faces.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Testing/GoldenImage.h"

namespace
{
// Multiplies the covered surface by stripes across the projector's texture, only inside its
// [0, 1] square and in front of it.
const char kProjectorStripesShaderGLES[] = R"(#pragma tevra shader "Test/ProjectorStripes"
#pragma tevra property _SrcBlend float "Source blend" 2
#pragma tevra property _DstBlend float "Destination blend" 0
#pragma tevra property _Tint color "Tint" 0.2 0.3 1 1

uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
uniform mat4 tevra_Projector;
uniform mat4 tevra_ProjectorClip;
uniform vec4 _Tint;

#pragma tevra subshader
#pragma tevra tags Queue=Transparent
#pragma tevra pass "STRIPES"
#pragma tevra state blend [_SrcBlend] [_DstBlend]
#pragma tevra state zwrite 0
#pragma tevra state ztest 4
#ifdef VERTEX
in vec4 in_POSITION0;
out vec4 vs_TEXCOORD0;
out float vs_TEXCOORD1;
void main()
{
    vec4 p = vec4(in_POSITION0.xyz, 1.0);
    vs_TEXCOORD0 = tevra_Projector * p;
    vs_TEXCOORD1 = (tevra_ProjectorClip * p).x;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * p);
}
#endif
#ifdef FRAGMENT
in vec4 vs_TEXCOORD0;
in float vs_TEXCOORD1;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec2 uv = vs_TEXCOORD0.xy / vs_TEXCOORD0.w;
    bool inside = vs_TEXCOORD0.w > 0.0 && all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
    float stripe = step(0.5, fract(uv.x * 4.0));
    vec3 tint = mix(vec3(1.0), _Tint.rgb, stripe);
    float fade = clamp(1.0 - vs_TEXCOORD1, 0.0, 1.0);
    SV_Target0 = vec4(inside ? mix(vec3(1.0), tint, fade) : vec3(1.0), 1.0);
}
#endif
)";

// Adds nothing to the fixture; it gives the test its own suite name, and m_Capture is inherited.
class ProjectorGLESTest : public ForwardLoopPictureFixtureGLES<>
{
};

TEST_F(ProjectorGLESTest, StripesLandOnTheCoveredBoxOnly)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    GfxDevice* device = StartForwardLoopDeviceGLES(0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    std::string error;
    Shader* stripes = LoadSourceShaderGLES("ProjectorStripes.shader", kProjectorStripesShaderGLES, error);
    ASSERT_NE(nullptr, stripes) << error;
    // No property is set on the material, so the defaults declared in the shader apply, the
    // multiplying blend and the blue tint among them. The pattern is four tinted bands: uv.x = 0.2
    // gives fract(0.8), which passes the 0.5 step and is tinted, while uv.x = 0.1 gives 0.4 and
    // stays white.
    Material* material = Material::CreateMaterial(stripes, 0);

    // Becomes the presented frame sink on construction, so it has to exist before PresentFrame. It
    // sits outside the block below because its pixels are compared after the device is gone.
    PresentedFramesGLES frames;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(colored));
        scene.AddBox(Vector3f(-1.0f, 0.0f, 0.5f), 1.4f);
        scene.AddBox(Vector3f(1.4f, 0.2f, 0.5f), 1.0f);
        // From the upper left, aimed at the left box; the right box lies outside its frustum.
        GameObject* projectorObject = CreateGameObject("Projector", "Transform", nullptr);
        // The left box is at an offset of (0.6, -0.8, 3.5) from here, which needs a pitch of about
        // 0.22 and a yaw of about 0.17 radians; 0.2 and 0.15 aim close to its centre.
        projectorObject->QueryComponent<Transform>()->SetPositionAndRotation(
            Vector3f(-1.6f, 0.8f, -3.0f), EulerToQuaternion(Vector3f(0.2f, 0.15f, 0.0f)));
        Projector projector;
        // Half of 22 degrees is 11. The right box's centre lies about 32 degrees to the side of
        // the aim, far outside that, while the left box's centre is about 3.6 units away, between
        // the clip distances 1 and 6.
        projector.settings.fieldOfView = 22.0f;
        projector.settings.nearClip = 1.0f;
        projector.settings.farClip = 6.0f;
        projector.material = PPtr<Material>(material);
        projector.gameObject = PPtr<GameObject>(projectorObject);
        // The manager is handed the address of a local, so RemoveProjector must run before this
        // block ends.
        GetRenderManager().AddProjector(&projector);
        // Runs once the boxes and the projector are placed, so that the render below works from
        // current renderer data.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        scene.camera->SetClearFlags(Camera::kSolidColor);
        // Not black on purpose of the check: multiplying black changes nothing, so stripes
        // spilling past the box would not show on it.
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();

        // Unregister first, then destroy the object the projector points to, then release the
        // scene.
        GetRenderManager().RemoveProjector(&projector);
        DestroyObjectHighLevel(projectorObject);
        scene.Release();
    }
    // The material goes before the shader it was made from, and both go while the device still
    // exists.
    DestroySingleObject(material);
    DestroySingleObject(stripes);
    DestroyGfxDevice();

    // TakeFrame appends under this mutex. The lock is declared after frames, so it is released
    // before the mutex is destroyed.
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ProjectorStripesOnBox.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
    // Fails on a logged GLSL message even when the picture matches.
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
