// Mesh particles drawn GPU-instanced by a camera's forward loop on the OpenGL ES device, as the
// player draws the explosions' debris: the content's alpha-blended particle shader, loaded as the
// player loads it, has a procedural-instancing variant, so the renderers' geometry jobs write one
// instance record per particle, the records are uploaded into each renderer's instance-data
// buffer before its node draws, and the variant places the meshes from them. The same scene drawn
// with instancing turned off (the meshes copied vertex by vertex) must give the same picture: one
// golden picture for both, directly and through the render thread. One renderer draws a shaded
// cube, the other cubes and pyramids (two meshes: two instanced draws, the second from its base
// instance).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/Tests/OpenGLES/ParticlePassShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/ParticleInstanceDataRetirement.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A generated shape whose vertex colours are its normals lit by a fixed light from the upper left.
Mesh* MakeShadedMesh(const char* shape)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    std::string error;
    // A failed build hands back the mesh without colours, so the caller has an object to destroy
    // either way.
    if (!BuildGeneratedMesh(shape, *mesh, error))
        return mesh;
    const uint32_t n = mesh->GetVertexCount();
    std::vector<Vector3f> normals(n);
    mesh->GetNormals(normals.data());
    // The camera stands at z = -8, so the faces it sees have normals with negative z; the light's
    // negative z is what brightens them.
    const Vector3f light = Normalize(Vector3f(-0.55f, 0.75f, -0.35f));
    std::vector<ColorRGBA32> colours(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // The floor of 0.35 keeps faces turned from the light visible. A normal straight up gives
        // a dot of about 0.755, so lit is about 0.84 and the grey 214; one facing away gets 0.35 *
        // 255, cut to 89.
        const float lit = 0.35f + 0.65f * std::max(0.0f, Dot(normals[i], light));
        const uint8_t v = uint8_t(std::min(255.0f, lit * 255.0f));
        colours[i] = ColorRGBA32(v, v, v, 255);
    }
    mesh->SetColors32(colours.data(), n);
    return mesh;
}

// One hand-placed particle. Everything that could vary between runs, the seed included, is fixed
// here, so that each drawing path starts from the same input.
struct InstancedTestParticle
{
    Vector3f position;
    float size;
    // Packed with red in the lowest byte and alpha in the highest: 0xFF1E8CFF is red 255, green
    // 140, blue 30, opaque.
    uint32_t colour;
    Vector3f rotation;
    Vector3f velocity;
    uint32_t seed;
};

// The parameter is the threading mode. Each RenderScene call builds and destroys its own device,
// shaders, meshes and objects, so runs within one test share nothing but the fixture; the
// picture's size is left in m_Width and m_Height for the comparison afterwards.
class ParticleMeshInstancedGLESTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<int>>
{
protected:
    // Fills a system by hand instead of simulating it, so the particles stay exactly where they
    // are placed. The caller destroys the returned object, and must do so before the meshes and
    // the material, which the renderer only refers to.
    GameObject* MakeMeshParticles(const char* name, const std::vector<InstancedTestParticle>& particles,
                                  const std::vector<Mesh*>& meshes, int32_t alignment, Material* material)
    {
        GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().playOnAwake = false;
        system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        // Nothing steps the system here, so its matrices are brought up to date by hand before the
        // first particle is emitted.
        system.UpdateEmitterMatrices();
        for (const InstancedTestParticle& p : particles)
        {
            ParticleSystemParticle record{};
            record.position = p.position;
            record.velocity = p.velocity;
            record.rotation = p.rotation;
            record.flags |= kParticleFlag3DRotation;
            record.startSize = Vector3f(p.size, p.size, p.size);
            record.color = p.colour;
            record.randomSeed = p.seed;
            record.startLifetime = record.lifetime = 5.0f;
            // No mesh is chosen for the particle. With several meshes the split is left to the
            // renderer, which is why the test checks the sum of the runs and not each run's exact
            // size.
            record.meshIndex = -1;
            system.EmitParticleExternal(record);
        }
        // Has to follow the last emission: the camera culls by bounds, and no update runs that
        // would grow them around the new particles.
        system.UpdateBounds();
        ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
        renderer.SetRenderMode(kParticleRenderMesh);
        renderer.SetRenderAlignment(alignment);
        for (size_t i = 0; i < meshes.size(); ++i)
            renderer.SetMeshReference(int(i), PPtr<Mesh>(meshes[i]));
        renderer.SetMaterialAt(material, 0);
        renderer.GetSettings().maxParticleSize = 10.0f;
        return object;
    }

    // Two frames of the scene through the forward loop on a device of the rendering interface's
    // level (3: OpenGL ES 3.0, as the player makes it; 4: OpenGL ES 3.1, with storage buffers);
    // the renderers' render data of the last. expectInstanced: whether the renderers can draw
    // instanced there.
    void RenderScene(int threadingMode, int renderingInterface, bool instancing, bool expectInstanced,
                     std::vector<uint8_t>& picture, std::vector<ParticleRendererRenderData>& renderData)
    {
        InitializeParticlesModule();
        GfxDevice* device = StartForwardLoopDeviceGLES(threadingMode, renderingInterface);
        ASSERT_NE(nullptr, device) << m_Capture.Text();
        // Only a context made here is deleted at the end; one that already existed belongs to
        // someone else and is left alone.
        const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (ownContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        std::vector<Shader*> shaders;
        std::string error;
        ASSERT_TRUE(LoadContentShadersGLES({"Particles-AlphaBlended.shader"}, shaders, error)) << error;
        Texture* white = MakeWhiteTextureGLES();
        Material* material = MakeParticleMaterialGLES(shaders[0], 0.0f, white);
        Mesh* cube = MakeShadedMesh("cube");
        Mesh* pyramid = MakeShadedMesh("pyramid");

        // Declared outside the scene's block because the frames are read after the scene and the
        // device are destroyed.
        PresentedFramesGLES frames;
        {
            GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
            cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -8.0f));
            Camera& camera = *cameraObject->QueryComponent<Camera>();
            camera.SetClearFlags(Camera::kSolidColor);
            camera.SetBackgroundColor(ColorRGBAf(0.08f, 0.08f, 0.12f, 1.0f));
            GameObject* cubes = MakeMeshParticles(
                "Cubes",
                {{{-2.6f, 1.0f, 0.0f}, 1.1f, 0xFF1E8CFFu, {0.5f, 0.6f, 0.2f}, {}, 11},
                 {{-1.2f, 1.3f, 0.5f}, 0.8f, 0xFFC8DC28u, {0.9f, 0.3f, 0.7f}, {}, 12},
                 {{-2.0f, -1.1f, 0.0f}, 0.9f, 0xFFF0F0F0u, {0.3f, 2.5f, 0.4f}, {}, 13}},
                {cube}, kParticleAlignWorld, material);
            // Two meshes in one renderer: slot 0 is the pyramid and slot 1 the cube, the order in
            // which the test later reads the instance counts.
            GameObject* chunks = MakeMeshParticles(
                "Chunks",
                {{{0.9f, 1.0f, 0.0f}, 0.9f, 0xFF323CE6u, {0.2f, 0.4f, 0.1f}, {3.0f, 0.0f, 0.0f}, 101},
                 {{2.5f, 1.1f, 0.0f}, 1.0f, 0xFF46C85Au, {1.1f, 0.2f, 0.8f}, {0.0f, 2.0f, 0.5f}, 102},
                 {{1.4f, -1.2f, 0.0f}, 1.0f, 0xFFFA6E46u, {0.6f, 1.4f, 0.3f}, {-1.0f, -1.0f, -2.0f}, 103},
                 {{2.9f, -1.0f, 0.3f}, 0.8f, 0xFF28D2F0u, {2.0f, 0.5f, 1.5f}, {1.0f, 0.0f, -3.0f}, 104},
                 {{-0.3f, 2.0f, 0.0f}, 0.5f, 0xFFB4B4B4u, {0.4f, 0.9f, 2.2f}, {0.5f, 1.0f, 0.0f}, 105}},
                {pyramid, cube}, kParticleAlignWorld, material);
            std::vector<ParticleSystemRenderer*> renderers{cubes->QueryComponent<ParticleSystemRenderer>(),
                                                           chunks->QueryComponent<ParticleSystemRenderer>()};
            for (ParticleSystemRenderer* renderer : renderers)
            {
                // The switch alone does not decide. On at level 4 the renderer can draw instanced;
                // off at level 4, or on at level 3, it cannot. It is set before the scene update
                // so that both frames are drawn the same way.
                renderer->SetEnableGPUInstancing(instancing);
                EXPECT_EQ(expectInstanced, renderer->CanUseGPUInstancing());
            }
            // Brings the newly made renderers up to date in the scene before the camera looks for
            // them.
            GetRendererUpdateManager().UpdateAll(GetRendererScene());
            std::vector<const ComputeBuffer*> firstBuffers;
            for (int frame = 0; frame < 2; ++frame)
            {
                device->BeginFrame();
                camera.StandaloneRenderDefault(kCameraRenderApplyViewport);
                device->EndFrame();
                device->PresentFrame();
                // No player loop runs here, so the frame sync point is passed by hand after each
                // present.
                SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
                // The instance-data buffer made in the first frame serves the second.
                for (size_t r = 0; r < renderers.size(); ++r)
                {
                    const ComputeBuffer* buffer = renderers[r]->GetInstanceDataBuffer();
                    if (frame == 0)
                        firstBuffers.push_back(buffer);
                    else
                        EXPECT_EQ(firstBuffers[r], buffer);
                    if (buffer != nullptr)
                    {
                        // The count is the buffer's room and not the number of particles: 3 and 5
                        // records both sit in a buffer of 32, which at 56 bytes each takes 1792
                        // bytes.
                        EXPECT_EQ(32u, buffer->GetCount());
                        EXPECT_EQ(56u, buffer->GetStride());
                    }
                }
            }
            device->FinishRendering();
            renderData.clear();
            for (ParticleSystemRenderer* renderer : renderers)
            {
                // Copied by value because the renderers are destroyed just below. Only flags and
                // counts should be read from the copies later, as anything they point to may have
                // gone with the renderer.
                renderData.push_back(renderer->GetRenderData());
                EXPECT_EQ(expectInstanced, renderer->GetInstanceDataBuffer() != nullptr);
            }
            // Objects go first, then the meshes, material, texture and shaders they use, and the
            // device last, so nothing is released while something still refers to it.
            DestroyObjectHighLevel(cubes);
            DestroyObjectHighLevel(chunks);
            DestroyObjectHighLevel(cameraObject);
        }
        DestroySingleObject(cube);
        DestroySingleObject(pyramid);
        DestroySingleObject(material);
        DestroyWhiteTextureGLES(white);
        for (Shader* shader : shaders)
            DestroySingleObject(shader);
        if (ownContext)
            DeleteGlobalShaderPassContext();
        DestroyGfxDevice();
        // Read after the device has gone: by then no instance buffer given up by the destroyed
        // renderers may still be waiting for release.
        EXPECT_EQ(0, GetRetiredParticleInstanceDataBufferCount());
        EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
        std::lock_guard<std::mutex> lock(frames.mutex);
        ASSERT_EQ(2u, frames.frames.size());
        // Compared byte for byte, with no tolerance. The second frame reuses the buffer that the
        // first one made, so any difference would mean that the reuse changed the picture.
        EXPECT_TRUE(frames.frames[0] == frames.frames[1])
            << "interface " << renderingInterface << ", instancing " << instancing << ": the frames differ";
        picture = frames.frames[1];
        // Overwritten by each run. The test compares all three pictures using the last run's size,
        // so every run must present frames of the same size.
        m_Width = frames.width;
        m_Height = frames.height;
    }

    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
};

TEST_P(ParticleMeshInstancedGLESTest, InstancedMeshParticlesDrawTheVertexCopiedPicture)
{
    const int threadingMode = GetParam();
    std::vector<uint8_t> instanced, copied, es30;
    std::vector<ParticleRendererRenderData> instancedData, copiedData, es30Data;
    RenderScene(threadingMode, 4, true, true, instanced, instancedData);
    // An assertion that fails inside RenderScene ends only that function, so the test has to ask
    // before it uses the results.
    if (HasFatalFailure())
        return;
    RenderScene(threadingMode, 4, false, false, copied, copiedData);
    if (HasFatalFailure())
        return;
    // The player's OpenGL ES 3.0 device has no storage buffers: the meshes are copied.
    RenderScene(threadingMode, 3, true, false, es30, es30Data);
    if (HasFatalFailure())
        return;

    // The instanced frames drew from instance records: one per particle, each mesh's run counted.
    ASSERT_EQ(2u, instancedData.size());
    EXPECT_TRUE(instancedData[0].instanced);
    EXPECT_EQ(3u, instancedData[0].meshInfo.meshes[0].instanceCount);
    EXPECT_TRUE(instancedData[1].instanced);
    ASSERT_EQ(2, instancedData[1].meshInfo.meshCount);
    // Both runs must be non-empty, or the second draw would not start from a base instance above
    // zero. With a split of 2 and 3, for example, the cube's records begin at index 2.
    EXPECT_GT(instancedData[1].meshInfo.meshes[0].instanceCount, 0u);
    EXPECT_GT(instancedData[1].meshInfo.meshes[1].instanceCount, 0u);
    EXPECT_EQ(5u, instancedData[1].meshInfo.meshes[0].instanceCount + instancedData[1].meshInfo.meshes[1].instanceCount);
    EXPECT_EQ(56u, instancedData[1].meshInfo.instanceStride);
    EXPECT_TRUE(instancedData[1].meshInfo.meshColors);
    // The copying runs must show that they took the other path and that it produced indices;
    // without this, a run that quietly drew instanced could still match the picture.
    for (const std::vector<ParticleRendererRenderData>* copies : {&copiedData, &es30Data})
        for (const ParticleRendererRenderData& data : *copies)
        {
            EXPECT_FALSE(data.instanced);
            EXPECT_GT(data.indexCount, 0u);
        }

    const std::string golden = std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleMeshesInstanced.png";
    // Each picture is held against the same file and not against the others, so a failure tells
    // which path went astray.
    EXPECT_TRUE(MatchesGoldenImage(golden, es30.data(), m_Width, m_Height, 2));
    EXPECT_TRUE(MatchesGoldenImage(golden, instanced.data(), m_Width, m_Height, 2));
    EXPECT_TRUE(MatchesGoldenImage(golden, copied.data(), m_Width, m_Height, 2));
}

INSTANTIATE_TEST_SUITE_P(ThreadingModes, ParticleMeshInstancedGLESTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             // Any value other than 0 is named RenderThread. Test names within a
                             // suite must be unique, so a third mode needs a name of its own here.
                             return info.param == 0 ? std::string("Direct") : std::string("RenderThread");
                         });
} // namespace
