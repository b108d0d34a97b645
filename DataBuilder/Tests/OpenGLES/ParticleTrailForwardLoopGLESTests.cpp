// A ribbon drawn by a camera's forward render loop, as the player draws it: the cull finds the
// particle renderer, the visibility of the cull schedules its trail job beside its particle job,
// and its render node's second material slot draws the ribbon (behind its particles, drawn by the
// first slot) over a box, directly and through the render thread, against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/ParticlePictureSetupGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"

namespace
{
// Renders one frame of a box and a four-particle ribbon for each threading mode, then checks the
// geometry counts, the presented picture and the log. The setup lends the device, shader, texture
// and particle material; the test adds the ribbon's material and the scene. Particles are emitted
// by hand and the bounds and renderer scene brought up to date before the camera renders, because
// no regular update runs here. Teardown goes in reverse: scene objects, ribbon material, then the
// setup with its device.
class ParticleTrailForwardLoopGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<int>>
{
};

TEST_P(ParticleTrailForwardLoopGLESTest, ACamerasForwardLoopDrawsARibbonOverABox)
{
    const int threadingMode = GetParam();
    ParticlePictureSetupGLES setup;
    ASSERT_TRUE(setup.Start(threadingMode)) << m_Capture.Text();
    // These four are borrowed: setup.Release() destroys them, so nothing may use them after that
    // call.
    GfxDevice* device = setup.device;
    Material* particleMaterial = setup.material;
    Shader* particleShader = setup.shader;
    Texture* white = setup.white;
    // The ribbon's material: the same pass without the round falloff.
    Material* trailMaterial = MakeParticleMaterialGLES(particleShader, 0.0f, white);

    // Declared outside the inner block so that the captured picture can still be read once the
    // scene and the device are gone.
    PresentedFramesGLES frames;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(setup.coloured));
        scene.AddBox(Vector3f(0.0f, 0.0f, 1.5f), 1.6f);
        GameObject* object = CreateGameObject("Ribbon", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().playOnAwake = false;
        system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        system.UpdateEmitterMatrices();
        const struct
        {
            Vector3f position;
            float size;
            // Red is the lowest byte and alpha the highest: 0xFF2040FF is red 255, green 64, blue
            // 32, alpha 255.
            uint32_t colour;
        } particles[] = {{{-1.8f, -0.6f, -0.5f}, 0.5f, 0xFF2040FFu},
                         {{-0.6f, 0.5f, -0.8f}, 0.5f, 0xFF20C0FFu},
                         {{0.6f, -0.2f, -1.0f}, 0.5f, 0xFFFFC020u},
                         {{1.8f, 0.7f, -0.6f}, 0.5f, 0xFF30FF60u}};
        // Remaining lifetimes run 2.0, 2.5, 3.0, 3.5 of 5 seconds, so the ages are 3.0, 2.5, 2.0,
        // 1.5 from left to right; distinct ages give the ribbon one definite order.
        float remaining = 2.0f;
        for (const auto& p : particles)
        {
            // Zero-initialised, so the velocity and rotation not set below are zero.
            ParticleSystemParticle record{};
            record.position = p.position;
            record.startSize = Vector3f(p.size, p.size, p.size);
            record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
            record.color = p.colour;
            record.randomSeed = 9;
            record.startLifetime = 5.0f;
            record.lifetime = remaining; // the first particle the oldest
            remaining += 0.5f;
            record.meshIndex = -1;
            system.EmitParticleExternal(record);
        }
        // Emitting starts the system; its bounds follow at its next update, which this frame has
        // not run.
        system.UpdateBounds();
        ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
        system.GetRuntimeState().emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        TrailModule& trail = system.GetModules().trail;
        trail.enabled = true;
        // Mode 1 joins the particles themselves into a ribbon, so no trail points have to be
        // recorded for them.
        trail.mode = 1;
        trail.widthOverTrail.Reset(kMinMaxStateScalar, 0.6f);
        renderer.SetMaterialAt(particleMaterial, 0);
        renderer.SetMaterialAt(trailMaterial, 1);
        renderer.GetSettings().maxParticleSize = 10.0f;
        // Comes after the bounds and both material slots are set, so that the scene the cull reads
        // has the renderer in its final state.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        EXPECT_TRUE(renderer.IsInScene());
        const AABB bounds = renderer.GetWorldAABB();
        const ParticleRuntimeState& st = system.GetRuntimeState();
        // The particle centres reach from -1.8 to 1.8, half extent 1.8; exceeding it strictly
        // needs the particles' own size in the bounds too.
        EXPECT_GT(bounds.m_Extent.x, 1.8f) << st.boundsMin.x << " " << st.boundsMax.x;

        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        // Valid only after the camera has rendered, as the jobs scheduled by its cull fill these
        // counts.
        EXPECT_EQ(4u, renderer.GetRenderData().particleCount);
        EXPECT_EQ(10u, renderer.GetRenderData().trailVertexCount);
        device->EndFrame();
        device->PresentFrame();
        device->FinishRendering();
        DestroyObjectHighLevel(object);
        scene.Release();
    }
    // The setup does not own this material, so it goes here, before Release() destroys the shader
    // and texture it uses.
    DestroySingleObject(trailMaterial);
    setup.Release();

    std::lock_guard<std::mutex> lock(frames.mutex);
    // One PresentFrame call must give one picture; the assertion also guards the frames[0] access
    // below.
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ForwardLoopRibbonOverBox.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("nothing is drawn")) << m_Capture.Text();
}

INSTANTIATE_TEST_SUITE_P(ThreadingModes, ParticleTrailForwardLoopGLESTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             // Any value but 0 is named RenderThread, so a third mode needs its
                             // own name here: test names must be unique.
                             return std::string(info.param == 0 ? "Direct" : "RenderThread");
                         });
} // namespace
