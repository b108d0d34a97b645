// Particle trails and ribbons drawn by their renderers on the OpenGL ES device: the trail jobs of
// a view build the strips on the job workers and the second material slot's draw callback draws
// them as one triangle strip, with the content's alpha-blended particle shader, against a golden
// picture. On the left, two particles (drawn as billboards too) trail arcs of recorded points,
// wide and orange, narrow and teal, the texture stretched along each trail (bright at the head,
// dim at the tail); on the right, a renderer in mode None draws only its ribbons: eight particles
// dealt over two lanes, oldest first, the texture repeated on every segment.
#include <gtest/gtest.h>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>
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
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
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
constexpr int kTrailWidth = 128;
constexpr int kTrailHeight = 64;

uint32_t PackTrailColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// 8 x 2 texels: white at u = 0 darkening to a third at u = 1, the lower row (v = 0) a little
// dimmer than the upper, so that both coordinates show. Filtered.
Texture* MakeTrailTextureGLES()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (texture->InitTexture(8, 2, kTexFormatRGBA32, 0, 1, -1))
    {
        uint8_t* texels = texture->GetWritableTextureData()->GetData();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const float level = (1.0f - float(x) / 7.0f * 0.67f) * (y == 0 ? 0.8f : 1.0f);
                uint8_t* t = texels + (y * 8 + x) * 4;
                t[0] = t[1] = t[2] = uint8_t(level * 255.0f + 0.5f);
                t[3] = 255;
            }
        texture->UpdateImageData();
        texture->SetFilterMode(kTexFilterBilinear);
        texture->SetWrapMode(kTexWrapRepeat);
    }
    return texture;
}

struct TrailParticle
{
    Vector3f position;
    float size;
    uint32_t colour;
    float remainingLifetime;
};

// A world-space system holding exactly the given particles, its trail module on, with its renderer.
ParticleSystemRenderer& MakeTrailParticles(std::vector<GameObject*>& objects, const std::vector<TrailParticle>& particles)
{
    GameObject* object = CreateGameObject("Trails", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    objects.push_back(object);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    system.UpdateEmitterMatrices();
    system.GetRuntimeState().emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const TrailParticle& p = particles[i];
        ParticleSystemParticle record{};
        record.position = p.position;
        record.startSize = Vector3f(p.size, p.size, p.size);
        record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
        record.color = p.colour;
        record.randomSeed = uint32_t(31 + i);
        record.startLifetime = 5.0f;
        record.lifetime = p.remainingLifetime;
        record.meshIndex = -1;
        system.EmitParticleExternal(record);
    }
    TrailModule& trail = system.GetModules().trail;
    trail.enabled = true;
    ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
    renderer.GetSettings().maxParticleSize = 10.0f;
    return renderer;
}

// Particle i's recorded points, oldest first.
void RecordTrail(ParticleSystemRenderer& renderer, size_t i, const std::vector<Vector3f>& points)
{
    ParticleBuffer& buffer = renderer.GetGameObject().QueryComponent<ParticleSystem>()->GetParticleBuffer();
    if (!buffer.hasTrails)
        buffer.EnableTrails();
    ParticleTrails& trails = buffer.trails;
    trails.Resize(buffer.GetCapacity(), 16);
    trails.EmptySlot(i);
    for (size_t k = 0; k < points.size(); ++k)
    {
        trails.head[i] = (trails.head[i] + 1) % trails.GetRingSize();
        trails.points[i * trails.GetRingSize() + trails.head[i]] =
            ParticleTrailPoint{points[k].x, points[k].y, points[k].z, 0.1f * float(k)};
        ++trails.count[i];
    }
}

class ParticleTrailGLES : public ParticlePictureTestGLES
{
protected:

    // One frame: trails (slot 1) then particles (slot 0) of each renderer, after the view's jobs.
    void RenderFrame(const std::vector<ParticleSystemRenderer*>& renderers, std::vector<uint8_t>& pixels)
    {
        ParticleFrameGLES frame;
        frame.width = kTrailWidth;
        frame.height = kTrailHeight;
        frame.makeTexture = MakeTrailTextureGLES;
        frame.draw = [](const ParticleSystemRenderer& renderer) {
            ASSERT_GT(renderer.GetRenderData().trailVertexCount, 0u);
            DrawParticleNodeGLES(renderer, 1);
            DrawParticleNodeGLES(renderer, 0);
        };
        RenderParticleFrameGLES(renderers, frame, pixels);
    }

};

TEST_F(ParticleTrailGLES, AParticleTrailAndRibbonsMatchTheirGoldenPicture)
{
    const uint32_t orange = PackTrailColour(255, 150, 40, 255), teal = PackTrailColour(60, 220, 200, 220);
    ParticleSystemRenderer& trails =
        MakeTrailParticles(m_Objects, {{{-2.0f, 1.4f, 0.0f}, 0.7f, orange, 4.0f}, {{-1.6f, -1.2f, 0.0f}, 0.35f, teal, 4.0f}});
    // Arcs behind each particle, sweeping left; the oldest point first.
    for (size_t i = 0; i < 2; ++i)
    {
        const float y0 = i == 0 ? 1.4f : -1.2f, x0 = i == 0 ? -2.0f : -1.6f;
        std::vector<Vector3f> arc;
        for (int k = 7; k >= 1; --k)
            arc.push_back(Vector3f(x0 - 0.55f * float(k), y0 + 0.9f * std::sin(0.5f * float(k)) * (i == 0 ? -1.0f : 1.0f),
                                   0.0f));
        RecordTrail(trails, i, arc);
    }
    TrailModule& trailModule = trails.GetGameObject().QueryComponent<ParticleSystem>()->GetModules().trail;
    trailModule.mode = 0;
    trailModule.sizeAffectsWidth = true;
    trailModule.textureMode = 0;

    // Two lanes of four: the particles alternate between an upper and a lower wave, oldest on the
    // left, so lane 0 takes the upper four and lane 1 the lower four.
    std::vector<TrailParticle> ribbonParticles;
    const uint32_t shades[8] = {PackTrailColour(250, 80, 80, 255),  PackTrailColour(80, 120, 250, 255),
                                PackTrailColour(250, 170, 60, 255), PackTrailColour(90, 200, 250, 255),
                                PackTrailColour(240, 240, 80, 255), PackTrailColour(140, 110, 250, 255),
                                PackTrailColour(120, 240, 110, 255), PackTrailColour(230, 110, 230, 255)};
    for (int i = 0; i < 8; ++i)
    {
        const int k = i / 2;
        const bool upper = i % 2 == 0;
        const float x = 1.2f + 1.25f * float(k);
        const float y = (upper ? 1.2f : -1.3f) + 0.5f * std::sin(1.3f * float(k));
        ribbonParticles.push_back({{x, y, 0.0f}, 0.6f, shades[i], 1.0f + 0.4f * float(i)});
    }
    ParticleSystemRenderer& ribbons = MakeTrailParticles(m_Objects, ribbonParticles);
    ribbons.SetRenderMode(kParticleRenderNone);
    TrailModule& ribbonModule = ribbons.GetGameObject().QueryComponent<ParticleSystem>()->GetModules().trail;
    ribbonModule.mode = 1;
    ribbonModule.ribbonCount = 2;
    ribbonModule.textureMode = 3;

    std::vector<uint8_t> pixels;
    RenderFrame({&trails, &ribbons}, pixels);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleTrailsAndRibbons.png",
                                   pixels.data(), kTrailWidth, kTrailHeight, 2));
}
} // namespace
