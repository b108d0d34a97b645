#pragma once
// One picture of particle renderers on a direct OpenGL ES 3 device: the renderers' geometry jobs
// for a camera eight units back, then each renderer's node draw callback with the content's
// alpha-blended particle shader bound. Shared by the particle renderer, trail and mesh pictures.
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

class GameObject;
class ParticleSystemRenderer;
class Texture;

struct ParticleFrameGLES
{
    int width = 128;
    int height = 64;
    Texture* (*makeTexture)() = MakeWhiteTextureGLES;
    float softness = 0.0f;
    // 1: the round falloff over the second UV set (renderers streaming UV0 then UV1).
    float cornerUV = 0.0f;
    // Mesh particles write and test depth, opaque; quads and trails blend over each other
    // without writing depth.
    bool depthTested = false;
    // Runs once the frame has begun, before the geometry jobs (changes to the device's state).
    std::function<void()> prepare;
    // Runs after the frame, before the device goes.
    std::function<void()> cleanup;
    // Draws one renderer after the jobs; by default its particles (material slot 0).
    std::function<void(const ParticleSystemRenderer&)> draw;
};

// Draws the renderer's prepared geometry of one material slot through its node's draw callback.
void DrawParticleNodeGLES(const ParticleSystemRenderer& renderer, int slot = 0);

// Renders the frame and hands back its pixels (RGBA, rows from the top); fails the test when the
// device, the shader or the frame cannot be made.
void RenderParticleFrameGLES(const std::vector<ParticleSystemRenderer*>& renderers, const ParticleFrameGLES& frame,
                             std::vector<uint8_t>& pixels);

// A test of particle pictures: the object model and the particle module started; the game
// objects made into m_Objects destroyed, and the graphics caps (which the devices change) put
// back, when it ends.
class ParticlePictureTestGLES : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<GameObject*> m_Objects;
    GraphicsCaps m_SavedCaps;
};
