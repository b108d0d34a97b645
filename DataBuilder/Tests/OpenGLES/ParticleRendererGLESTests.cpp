// Particle systems drawn by their particle renderers on the OpenGL ES device: the geometry job of
// a view builds the quads on the job workers and the renderer's node draw callback draws them
// with the content's alpha-blended particle shader, against golden pictures. One picture holds
// camera-facing billboards (sizes, rotations, colours), stretched particles (moving right and
// up) and flat quads; another the same overlapping translucent particles drawn unsorted and
// sorted back to front; the third billboards showing the frames of a texture sheet by their age.
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ParticleFrameGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kParticleWidth = 128;
constexpr int kParticleHeight = 64;

uint32_t PackColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

struct TestParticle
{
    Vector3f position;
    float size;
    uint32_t colour;
    float rotation = 0.0f;
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    float remainingLifetime = 5.0f; // of 5 seconds
};

// A world-space system holding exactly the given particles, with its renderer.
ParticleSystemRenderer& MakeParticles(std::vector<GameObject*>& objects, const std::vector<TestParticle>& particles)
{
    GameObject* object = CreateGameObject("Particles", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    objects.push_back(object);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    system.UpdateEmitterMatrices();
    for (const TestParticle& p : particles)
    {
        ParticleSystemParticle record{};
        record.position = p.position;
        record.velocity = p.velocity;
        record.rotation = Vector3f(0.0f, 0.0f, p.rotation);
        record.startSize = Vector3f(p.size, p.size, p.size);
        record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
        record.color = p.colour;
        record.randomSeed = 77;
        record.startLifetime = 5.0f;
        record.lifetime = p.remainingLifetime;
        record.meshIndex = -1;
        system.EmitParticleExternal(record);
    }
    ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
    // No apparent size limit in these pictures.
    renderer.GetSettings().maxParticleSize = 10.0f;
    return renderer;
}

// A texture sheet of 2 by 2 tiles, 8 texels each: red, green, blue and yellow, each with a white
// texel pair in its first row's corner so that a tile's turn and flip show. Point-filtered, so no
// tile bleeds into its neighbour.
Texture* MakeTextureSheetGLES()
{
    static const uint8_t kTiles[4][3] = {{230, 50, 40}, {50, 200, 70}, {60, 90, 240}, {240, 210, 40}};
    Texture2D* sheet = CreateObjectFromCode<Texture2D>(kMemTexture);
    if (sheet->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1))
    {
        uint8_t* texels = sheet->GetWritableTextureData()->GetData();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const int tile = (y / 8) * 2 + x / 8;
                const int tx = x % 8, ty = y % 8;
                const bool mark = ty == 1 && (tx == 1 || tx == 2);
                uint8_t* t = texels + (y * 16 + x) * 4;
                for (int c = 0; c < 3; ++c)
                    t[c] = mark ? 255 : kTiles[tile][c];
                t[3] = 255;
            }
        sheet->UpdateImageData();
        sheet->SetFilterMode(kTexFilterPoint);
    }
    return sheet;
}

class ParticleRendererGLES : public ParticlePictureTestGLES
{
protected:

    // One frame: the draw callback runs for each renderer with the particle shader bound, after
    // the renderers' geometry jobs for the view.
    void RenderFrame(const std::vector<ParticleSystemRenderer*>& renderers, float softness, std::vector<uint8_t>& pixels,
                     Texture* (*makeTexture)() = MakeWhiteTextureGLES,
                     const std::function<void()>& prepare = {}, const std::function<void()>& cleanup = {})
    {
        ParticleFrameGLES frame;
        frame.width = kParticleWidth;
        frame.height = kParticleHeight;
        frame.softness = softness;
        frame.makeTexture = makeTexture;
        frame.prepare = prepare;
        frame.cleanup = cleanup;
        RenderParticleFrameGLES(renderers, frame, pixels);
    }

};

TEST_F(ParticleRendererGLES, BillboardsStretchedAndFlatParticlesMatchTheirGoldenPicture)
{
    const uint32_t orange = PackColour(255, 140, 30, 255), teal = PackColour(40, 220, 200, 255),
                   white = PackColour(255, 255, 255, 200);
    ParticleSystemRenderer& billboards =
        MakeParticles(m_Objects, {{{-5.2f, 1.0f, 0.0f}, 1.6f, orange},
                                  {{-3.6f, 1.2f, 0.0f}, 1.0f, teal, 0.6f},
                                  {{-4.4f, -0.9f, 0.0f}, 1.2f, white}});
    ParticleSystemRenderer& stretched = MakeParticles(
        m_Objects, {{{0.8f, 0.9f, 0.0f}, 0.6f, orange, 0.0f, {2.0f, 0.0f, 0.0f}},
                    {{0.0f, -1.2f, 0.0f}, 0.5f, teal, 0.0f, {1.5f, 1.5f, 0.0f}}});
    stretched.SetRenderMode(kParticleRenderStretched);
    stretched.GetSettings().velocityScale = 0.3f;
    stretched.GetSettings().lengthScale = 1.5f;
    ParticleSystemRenderer& flat =
        MakeParticles(m_Objects, {{{4.2f, 0.6f, 0.0f}, 1.6f, white}, {{4.6f, -1.2f, 0.0f}, 1.2f, orange, 0.4f}});
    flat.SetRenderMode(kParticleRenderVerticalQuad);
    std::vector<uint8_t> pixels;
    // Hard-edged quads, so that their corners and turns show.
    RenderFrame({&billboards, &stretched, &flat}, 0.0f, pixels);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleBillboardsStretchedFlat.png",
                                   pixels.data(), kParticleWidth, kParticleHeight, 2));
}

TEST_F(ParticleRendererGLES, TranslucentParticlesSortedBackToFrontMatchTheirGoldenPicture)
{
    // A red particle in front and a blue one behind, emitted front first: unsorted the blue one is
    // blended over the red, sorted by distance the red one lies over the blue.
    auto pair = [](float side) {
        return std::vector<TestParticle>{
            {{side * 2.4f + 0.25f, 0.25f, 1.5f}, 1.6f, PackColour(255, 40, 40, 170)},
            {{side * 3.2f - 0.25f, -0.25f, -1.5f}, 2.2f, PackColour(40, 90, 255, 170)}};
    };
    const std::vector<TestParticle> left = pair(-1.0f), right = pair(1.0f);
    ParticleSystemRenderer& unsorted = MakeParticles(m_Objects, left);
    ParticleSystemRenderer& sorted = MakeParticles(m_Objects, right);
    sorted.SetSortMode(kParticleSortDistance);
    std::vector<uint8_t> pixels;
    RenderFrame({&unsorted, &sorted}, 1.0f, pixels);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleSortedTranslucent.png",
                                   pixels.data(), kParticleWidth, kParticleHeight, 2));
}
TEST_F(ParticleRendererGLES, BillboardsShowTheirTextureSheetFrameByAgeInTheirGoldenPicture)
{
    // Ages of 10, 35, 60 and 85 percent of the lifetime: with frame over time running across the
    // lifetime the four particles show frames 0 to 3 of the 2 by 2 sheet, left to right (frame 0
    // is the picture's top-left tile, blue; then yellow, red, green); a fifth one, in a system
    // without the sheet, shows the whole texture.
    const uint32_t white = PackColour(255, 255, 255, 255);
    ParticleSystemRenderer& animated = MakeParticles(m_Objects, {{{-4.6f, 0.0f, 0.0f}, 1.7f, white, 0.0f, {}, 4.5f},
                                                                 {{-2.6f, 0.0f, 0.0f}, 1.7f, white, 0.0f, {}, 3.25f},
                                                                 {{-0.6f, 0.0f, 0.0f}, 1.7f, white, 0.0f, {}, 2.0f},
                                                                 {{1.4f, 0.0f, 0.0f}, 1.7f, white, 0.0f, {}, 0.75f}});
    ParticleSystem& system = *animated.GetGameObject().QueryComponent<ParticleSystem>();
    UVModule& sheet = system.GetModules().uv;
    sheet.enabled = true;
    sheet.tilesX = sheet.tilesY = 2;
    ParticleSystemRenderer& whole = MakeParticles(m_Objects, {{{4.4f, 0.0f, 0.0f}, 2.0f, white}});
    std::vector<uint8_t> pixels;
    RenderFrame({&animated, &whole}, 0.0f, pixels, MakeTextureSheetGLES);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleBillboardsTextureSheet.png",
                                   pixels.data(), kParticleWidth, kParticleHeight, 2));
}
TEST_F(ParticleRendererGLES, SpriteFramesShowTheirOwnTextureAndAHandedOverFlipInTheirGoldenPicture)
{
    // Three sprites of the sheet texture, shown by age (10, 45 and 80 percent): the red tile
    // centred, the yellow tile hanging up and right from its corner pivot, and the whole top row,
    // twice as wide. The material's own texture is white: the sprites' texture replaces it. The
    // lower system's sheet carries the old flip in U, which the renderer takes over: its quads
    // show each sprite mirrored (the white marks move to the other side).
    const uint32_t white = PackColour(255, 255, 255, 255);
    auto row = [&](float y) {
        return std::vector<TestParticle>{{{-3.4f, y, 0.0f}, 1.6f, white, 0.0f, {}, 4.5f},
                                         {{-0.8f, y, 0.0f}, 1.6f, white, 0.0f, {}, 2.75f},
                                         {{2.6f, y, 0.0f}, 1.6f, white, 0.0f, {}, 1.0f}};
    };
    ParticleSystemRenderer& upper = MakeParticles(m_Objects, row(0.9f));
    ParticleSystemRenderer& lower = MakeParticles(m_Objects, row(-1.6f));
    UVModule& flipped = lower.GetGameObject().QueryComponent<ParticleSystem>()->GetModules().uv;
    flipped.flipU = 1.0f;
    Texture* sheetTexture = nullptr;
    std::vector<Sprite*> sprites;
    auto prepare = [&] {
        sheetTexture = MakeTextureSheetGLES();
        const Rectf rects[3] = {Rectf(0, 0, 8, 8), Rectf(8, 8, 8, 8), Rectf(0, 8, 16, 8)};
        const Vector2f pivots[3] = {Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f)};
        for (int i = 0; i < 3; ++i)
        {
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            sprite->SetRect(rects[i]);
            sprite->SetPivot(pivots[i]);
            sprite->GetRenderData().texture = static_cast<Texture2D*>(sheetTexture);
            sprite->GetRenderData().textureRect = rects[i];
            sprites.push_back(sprite);
        }
        for (ParticleSystemRenderer* renderer : {&upper, &lower})
        {
            UVModule& sheet = renderer->GetGameObject().QueryComponent<ParticleSystem>()->GetModules().uv;
            sheet.enabled = true;
            sheet.mode = 1;
            sheet.sprites.resize_initialized(3);
            for (int i = 0; i < 3; ++i)
                sheet.sprites[size_t(i)].sprite = PPtr<Object>::FromInstanceID(sprites[size_t(i)]->GetInstanceID());
        }
    };
    std::vector<uint8_t> pixels;
    auto cleanup = [&] {
        for (Sprite* sprite : sprites)
            DestroySingleObject(sprite);
        DestroySingleObject(sheetTexture);
    };
    RenderFrame({&upper, &lower}, 0.0f, pixels, MakeWhiteTextureGLES, prepare, cleanup);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(0.0f, flipped.flipU) << "the renderer took the flip over";
    EXPECT_EQ(1.0f, lower.GetSettings().flip.x);
    EXPECT_EQ(0.0f, upper.GetSettings().flip.x);
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleSpriteFrames.png", pixels.data(),
                                   kParticleWidth, kParticleHeight, 2));
}
TEST_F(ParticleRendererGLES, SheetAnimatedGlowsAreRoundInEveryFrameInTheirGoldenPicture)
{
    // Glows of a 4 by 4 sheet (top row, ages 10, 35, 60 and 85 percent: frames 1, 5, 9 and 13)
    // and of a 2 by 2 sheet (bottom row, frames 0 to 3), on a white texture as the game's are,
    // streaming the quad's corners as a second UV set with the sheet on the first set only: each
    // is a round soft disc, whatever its frame (the falloff taken from the sheet's coordinates
    // gives flat squares for the first sheet and quarter discs for the second).
    const uint32_t amber = PackColour(255, 170, 60, 255), white = PackColour(255, 255, 255, 255);
    auto row = [](float y, uint32_t colour) {
        return std::vector<TestParticle>{{{-4.2f, y, 0.0f}, 1.8f, colour, 0.0f, {}, 4.5f},
                                         {{-1.4f, y, 0.0f}, 1.8f, colour, 0.0f, {}, 3.25f},
                                         {{1.4f, y, 0.0f}, 1.8f, colour, 0.0f, {}, 2.0f},
                                         {{4.2f, y, 0.0f}, 1.8f, colour, 0.0f, {}, 0.75f}};
    };
    ParticleSystemRenderer& fine = MakeParticles(m_Objects, row(1.1f, amber));
    ParticleSystemRenderer& coarse = MakeParticles(m_Objects, row(-1.1f, white));
    const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor, kParticleStreamUV0,
                               kParticleStreamUV1};
    for (ParticleSystemRenderer* renderer : {&fine, &coarse})
    {
        renderer->GetSettings().useCustomVertexStreams = true;
        renderer->SetVertexStreams(streams, int(sizeof(streams)));
        UVModule& sheet = renderer->GetGameObject().QueryComponent<ParticleSystem>()->GetModules().uv;
        sheet.enabled = true;
        sheet.uvChannelMask = 1;
        sheet.tilesX = sheet.tilesY = renderer == &fine ? 4 : 2;
    }
    ParticleFrameGLES frame;
    frame.width = kParticleWidth;
    frame.height = kParticleHeight;
    frame.softness = 1.0f;
    frame.cornerUV = 1.0f;
    std::vector<uint8_t> pixels;
    RenderParticleFrameGLES({&fine, &coarse}, frame, pixels);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ParticleSheetGlowsRound.png", pixels.data(),
                                   kParticleWidth, kParticleHeight, 2));
}
} // namespace
