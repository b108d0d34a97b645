// Mesh particles drawn by their particle renderer on the OpenGL ES device: the geometry job of a
// view copies each particle's mesh (transformed, tinted by the particle's colour) into the shared
// ranges on the job workers, and the renderer's node draw callback draws them with the content's
// alpha-blended particle shader, against a golden picture: coloured cubes turned about their
// axes on the left, pyramids aligned with their velocities on the right. The meshes carry vertex
// colours shaded by a fixed light, which the particles' colours tint.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/Tests/OpenGLES/ParticleFrameGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
constexpr int kMeshPictureWidth = 128;
constexpr int kMeshPictureHeight = 64;

uint32_t MeshParticleColour(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;
}

struct MeshTestParticle
{
    Vector3f position;
    float size;
    uint32_t colour;
    Vector3f rotation{0.0f, 0.0f, 0.0f}; // about x, y and z (radians); none: no 3D rotation
    Vector3f velocity{0.0f, 0.0f, 0.0f};
};

// A generated shape whose vertex colours are its normals lit by a fixed light from the upper left.
Mesh* MakeShadedMeshGLES(const char* shape)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    std::string error;
    if (!BuildGeneratedMesh(shape, *mesh, error))
        return mesh;
    const uint32_t n = mesh->GetVertexCount();
    std::vector<Vector3f> normals(n);
    mesh->GetNormals(normals.data());
    const Vector3f light = Normalize(Vector3f(-0.55f, 0.75f, 0.35f));
    std::vector<ColorRGBA32> colours(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float lit = 0.35f + 0.65f * std::max(0.0f, Dot(normals[i], light));
        const uint8_t v = uint8_t(std::min(255.0f, lit * 255.0f));
        colours[i] = ColorRGBA32(v, v, v, 255);
    }
    mesh->SetColors32(colours.data(), n);
    return mesh;
}

ParticleSystemRenderer& MakeMeshParticles(std::vector<GameObject*>& objects, const std::vector<MeshTestParticle>& particles,
                                          Mesh& mesh, int32_t alignment)
{
    GameObject* object = CreateGameObject("MeshParticles", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    objects.push_back(object);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    system.UpdateEmitterMatrices();
    for (const MeshTestParticle& p : particles)
    {
        ParticleSystemParticle record{};
        record.position = p.position;
        record.velocity = p.velocity;
        record.rotation = p.rotation;
        if (p.rotation != Vector3f(0.0f, 0.0f, 0.0f))
            record.flags |= kParticleFlag3DRotation;
        record.startSize = Vector3f(p.size, p.size, p.size);
        record.color = p.colour;
        record.randomSeed = 77;
        record.startLifetime = 5.0f;
        record.lifetime = 5.0f;
        record.meshIndex = -1;
        system.EmitParticleExternal(record);
    }
    ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
    renderer.SetRenderMode(kParticleRenderMesh);
    renderer.SetRenderAlignment(alignment);
    renderer.SetMeshReference(0, PPtr<Mesh>(&mesh));
    return renderer;
}

class ParticleMeshGLES : public ParticlePictureTestGLES
{
protected:
    void TearDown() override
    {
        // The particles' renderers go before the meshes they draw.
        ParticlePictureTestGLES::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }

    // One frame with depth: the renderers' geometry jobs for the view, then each node's draw.
    void RenderMeshFrame(const std::vector<ParticleSystemRenderer*>& renderers, std::vector<uint8_t>& pixels)
    {
        ParticleFrameGLES frame;
        frame.width = kMeshPictureWidth;
        frame.height = kMeshPictureHeight;
        frame.depthTested = true;
        frame.draw = [](const ParticleSystemRenderer& renderer) {
            ASSERT_GT(renderer.GetRenderData().particleCount, 0u);
            ASSERT_GT(renderer.GetRenderData().indexCount, 0u);
            DrawParticleNodeGLES(renderer);
        };
        RenderParticleFrameGLES(renderers, frame, pixels);
    }

    Mesh& KeepMesh(Mesh* mesh)
    {
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(ParticleMeshGLES, CubesAndVelocityAlignedPyramidsMatchTheirGoldenPicture)
{
    Mesh& cube = KeepMesh(MakeShadedMeshGLES("cube"));
    Mesh& pyramid = KeepMesh(MakeShadedMeshGLES("pyramid"));
    ParticleSystemRenderer& cubes = MakeMeshParticles(
        m_Objects,
        {{{-5.0f, 1.0f, 0.0f}, 1.3f, MeshParticleColour(255, 140, 30), {0.5f, 0.6f, 0.2f}},
         {{-2.8f, 1.1f, 0.0f}, 1.0f, MeshParticleColour(40, 220, 200), {0.9f, 0.3f, 0.7f}},
         {{-4.0f, -1.2f, 0.0f}, 1.1f, MeshParticleColour(240, 240, 240), {0.3f, 2.5f, 0.4f}}},
        cube, kParticleAlignWorld);
    ParticleSystemRenderer& pyramids = MakeMeshParticles(
        m_Objects,
        {{{1.4f, 1.0f, 0.0f}, 1.0f, MeshParticleColour(230, 60, 50), {}, {3.0f, 0.0f, 0.0f}},
         {{3.8f, 1.0f, 0.0f}, 1.2f, MeshParticleColour(90, 200, 70), {}, {0.0f, 2.0f, 0.5f}},
         {{2.6f, -1.3f, 0.0f}, 1.2f, MeshParticleColour(70, 110, 250), {}, {-1.0f, -1.0f, -2.0f}},
         {{5.0f, -1.2f, 0.0f}, 1.0f, MeshParticleColour(240, 210, 40), {}, {1.0f, 0.0f, -3.0f}}},
        pyramid, kParticleAlignVelocity);
    std::vector<uint8_t> pixels;
    RenderMeshFrame({&cubes, &pyramids}, pixels);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleMeshes.png", pixels.data(),
                                   kMeshPictureWidth, kMeshPictureHeight, 2));
}
} // namespace
