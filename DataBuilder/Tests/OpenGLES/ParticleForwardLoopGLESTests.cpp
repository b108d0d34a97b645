// A particle system drawn by the forward render loop of a camera, as the player draws it: the
// camera's cull finds the particle renderer by the bounds its system gave it, the visibility of
// the cull schedules its geometry job, its render node joins the transparent items and its draw
// callback draws the soft round billboards over a box, directly and through the render thread,
// against one golden picture.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/ParticlePictureSetupGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"

namespace
{
class ParticleForwardLoopGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<int>>
{
};

TEST_P(ParticleForwardLoopGLESTest, ACamerasForwardLoopDrawsTheParticlesOverABox)
{
    const int threadingMode = GetParam();
    ParticlePictureSetupGLES setup;
    ASSERT_TRUE(setup.Start(threadingMode)) << m_Capture.Text();
    GfxDevice* device = setup.device;
    Material* particleMaterial = setup.material;

    PresentedFramesGLES frames;
    bool pooled[2] = {false, false};
    bool drawsMapped = false;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(setup.coloured));
        scene.AddBox(Vector3f(0.0f, 0.0f, 1.5f), 1.6f);
        GameObject* object = CreateGameObject("Sparks", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().playOnAwake = false;
        system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        system.UpdateEmitterMatrices();
        const struct
        {
            Vector3f position;
            float size;
            uint32_t colour;
        } particles[] = {{{-0.9f, 0.5f, 0.0f}, 0.9f, 0xD01E90FFu},
                         {{0.8f, -0.4f, -0.5f}, 1.1f, 0xC0FF8020u},
                         {{0.1f, 0.1f, -1.0f}, 0.7f, 0xE0FFFFFFu}};
        for (const auto& p : particles)
        {
            ParticleSystemParticle record{};
            record.position = p.position;
            record.startSize = Vector3f(p.size, p.size, p.size);
            record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
            record.color = p.colour;
            record.randomSeed = 9;
            record.lifetime = record.startLifetime = 5.0f;
            record.meshIndex = -1;
            system.EmitParticleExternal(record);
        }
        // Emitting starts the system; its bounds follow at its next update, which this frame has
        // not run.
        system.UpdateBounds();
        ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterialAt(particleMaterial, 0);
        renderer.GetSettings().maxParticleSize = 10.0f;
        renderer.SetSortMode(kParticleSortDistance);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        EXPECT_TRUE(renderer.IsInScene());
        const AABB bounds = renderer.GetWorldAABB();
        const ParticleRuntimeState& st = system.GetRuntimeState();
        // The particles' spread (1.7 along x) and their size margin.
        EXPECT_GT(bounds.m_Extent.x, 0.85f) << st.boundsMin.x << " " << st.boundsMax.x;

        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        // Two frames: through the render thread the second takes its geometry buffers from the
        // particle buffer pool, which the first frame's end made.
        for (int frame = 0; frame < 2; ++frame)
        {
            device->BeginFrame();
            scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
            EXPECT_EQ(3u, renderer.GetRenderData().particleCount);
            device->EndFrame();
            device->PresentFrame();
            const GfxBuffer* vertices = renderer.GetRenderData().vertexRange.buffer;
            ASSERT_NE(nullptr, vertices);
            pooled[frame] = vertices->GetDesc().usage == kGfxBufferUsagePersistent;
            SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
        }
        device->FinishRendering();
        if (device->IsThreadedClient())
            drawsMapped = static_cast<GfxDeviceClient*>(device)->GetRealDevice()->DrawsFromMappedBuffers();
        DestroyObjectHighLevel(object);
        scene.Release();
    }
    setup.Release();

    // Mesa's OpenGL ES contexts offer buffer storage, so the render thread's second frame is
    // drawn from the pool; the first, and every direct frame, from the dynamic buffer.
    EXPECT_FALSE(pooled[0]);
    EXPECT_EQ(threadingMode == 2, drawsMapped);
    EXPECT_EQ(threadingMode == 2, pooled[1]);
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(2u, frames.frames.size());
    for (const std::vector<uint8_t>& frame : frames.frames)
        EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ForwardLoopParticlesOverBox.png",
                                       frame.data(), frames.width, frames.height, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("nothing is drawn")) << m_Capture.Text();
}

INSTANTIATE_TEST_SUITE_P(ThreadingModes, ParticleForwardLoopGLESTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Direct" : "RenderThread");
                         });
} // namespace

namespace
{
class ParticleCullingBoxGLESTest : public ForwardLoopPictureFixtureGLES<>
{
};

// A particle past the right edge of the view that size over lifetime has grown to four times its
// start size reaches into the view: the renderer's box must take the growth, or the camera's cull
// drops it (a box of the start size alone lies wholly outside the view).
TEST_F(ParticleCullingBoxGLESTest, AGrowingParticleAtTheEdgeOfTheViewIsStillDrawn)
{
    ParticlePictureSetupGLES setup;
    ASSERT_TRUE(setup.Start(0)) << m_Capture.Text();
    GfxDevice* device = setup.device;
    Material* particleMaterial = setup.material;

    PresentedFramesGLES frames;
    uint32_t drawn = 0;
    {
        ForwardLoopSceneGLES scene;
        ASSERT_TRUE(scene.Create(setup.coloured));
        GameObject* object = CreateGameObject("Smoke", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().playOnAwake = false;
        system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        system.GetModules().size.enabled = true;
        system.GetModules().size.curve.Reset(kMinMaxStateScalar, 4.0f);
        system.UpdateEmitterMatrices();
        // At depth 5 the view reaches 3.85 to the right, at depth 5.71 4.4: the centre and a box
        // of the start size (0.71 each way) lie outside it, the grown quad's left part inside.
        ParticleSystemParticle record{};
        record.position = Vector3f(5.2f, 0.0f, 0.0f);
        record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
        record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
        record.color = 0xF0FFFFFFu;
        record.randomSeed = 9;
        record.lifetime = record.startLifetime = 5.0f;
        record.meshIndex = -1;
        system.EmitParticleExternal(record);
        ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterialAt(particleMaterial, 0);
        renderer.GetSettings().maxParticleSize = 10.0f;
        // One short update gives the particle its grown size and the system its bounds.
        ParticleSystem::UpdateImmediate(system, 0, 0, 0.01f);
        ASSERT_EQ(1, system.GetParticleCount());
        ASSERT_TRUE(system.GetParticleBuffer().hasSize);
        EXPECT_NEAR(system.GetParticleBuffer().size[0][0], 4.0f, 1e-5f);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        scene.camera->SetClearFlags(Camera::kSolidColor);
        scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.2f, 1.0f));
        device->BeginFrame();
        scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        drawn = renderer.GetRenderData().particleCount;
        device->EndFrame();
        device->PresentFrame();
        SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
        device->FinishRendering();
        DestroyObjectHighLevel(object);
        scene.Release();
    }
    setup.Release();

    EXPECT_EQ(1u, drawn) << "the camera's cull kept the renderer";
    std::lock_guard<std::mutex> lock(frames.mutex);
    ASSERT_EQ(1u, frames.frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ForwardLoopGrowingParticleAtTheEdge.png",
                                   frames.frames[0].data(), frames.width, frames.height, 2));
}
} // namespace
