// Particles a script emits, reads back and recolours, seen in the frames the camera draws on the
// OpenGL ES device: ten orange billboards in a row, then the same ten after the script's
// SetParticles turned every other one blue.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/ParticlePassShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/PresentedFramesGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
namespace te = TevraEngine;

// The screen, the back buffer, the pixel arithmetic and the golden images share this size, so
// changing it means new golden images too.
constexpr int kParticleFrameSize = 64;
constexpr int kRowLength = 10;

// Reports the same size as the back buffer set in SetUp, so the camera's view is square and fills
// the frame.
class ParticleFrameScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kParticleFrameSize; }
    int GetHeight() const override { return kParticleFrameSize; }
};

// Swaps in a screen, a device, graphics caps and, where absent, a render buffer pool and a shader
// pass context. What was there before is saved or flagged, so that TearDown can put it back.
class ParticleSystemFrameGLESTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kParticleSystemModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        InitializeParticlesModule();
        RegisterParticleSystemBindings();
        // Copied before the device is installed and written back only after it is destroyed, so
        // later tests see the earlier caps.
        m_SavedCaps = GetGraphicsCaps();
        std::string coloured, particleText;
        ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, coloured));
        ASSERT_TRUE(FindContentPassTextGLES("Particles-AlphaBlended.shader", "PARTICLES", {}, particleText));
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_Device = InstallDirectGfxDeviceGLES();
        ASSERT_NE(nullptr, m_Device) << m_Capture.Text();
        static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kParticleFrameSize, kParticleFrameSize);
        // The pool and the pass context may already be open. The flags record which of them this
        // fixture opened, and TearDown closes only those.
        m_OwnPool = !IsRenderBufferPoolOpen();
        if (m_OwnPool)
        {
            ASSERT_TRUE(InitializeRenderBufferManager());
        }
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        ASSERT_TRUE(m_Scene.Create(coloured));
        Camera& camera = *m_Scene.camera;
        camera.SetClearFlags(Camera::kSolidColor);
        // In bytes this is about 13, 13, 26: too little red to pass for orange and too little blue
        // to pass for a recoloured particle, so a missing particle fails the pixel checks.
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));
        camera.SetHDR(false);
        // Multisampling would blend the quads' edges with the background.
        camera.SetAllowMSAA(false);
        m_ParticleShader = MakeParticlePassShaderGLES("Test/ScriptParticles", particleText);
        m_White = MakeWhiteTextureGLES();
        // Hard-edged quads: every pixel of a particle shows its colour as the script set it.
        m_ParticleMaterial = MakeParticleMaterialGLES(m_ParticleShader, 0.0f, m_White);
    }
    // Runs even when an assertion stopped SetUp halfway, hence the null checks. Users go before
    // what they use: the object, then its material, then the texture and the shader.
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        if (m_ParticleMaterial != nullptr)
            DestroySingleObject(m_ParticleMaterial);
        if (m_White != nullptr)
            DestroyWhiteTextureGLES(m_White);
        if (m_ParticleShader != nullptr)
            DestroySingleObject(m_ParticleShader);
        if (m_Scene.opaqueShader != nullptr)
            m_Scene.Release();
        // Script objects are collected and pooled buffers released while the device still exists.
        osk::Collect();
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        if (m_Device != nullptr)
            DestroyGfxDevice();
        if (m_OwnPool)
            CleanupRenderBufferManager();
        SetGfxThreadingMode(0);
        SetScreenManager(m_SavedScreen);
        GetGraphicsCaps() = m_SavedCaps;
        EngineObjectsTest::TearDown();
    }

    // One frame of the player: the particles' update, the renderers' update, every camera
    // renders, the back buffer is presented.
    void RenderFrame(::ParticleSystem& system)
    {
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.02f, 0.02f);
        GetParticleUpdateManager().EndUpdateAll();
        // No clock runs here, so the update's end is not reached by the player loop.
        system.FinishUpdate();
        // Comes after the particle update has finished, so the renderers see this frame's
        // particles and not the previous ones.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        m_Device->BeginFrame();
        const ColorRGBAf black(0.0f, 0.0f, 0.0f, 1.0f);
        m_Device->Clear(kGfxClearAll, &black, 1.0f, 0);
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        m_Device->EndFrame();
        m_Device->PresentFrame();
        m_Device->FinishRendering();
    }
    // Returns a copy taken under the lock, so the caller can keep pointers into its frames without
    // holding the mutex.
    std::vector<std::vector<uint8_t>> Frames()
    {
        std::lock_guard<std::mutex> lock(m_Frames.mutex);
        return m_Frames.frames;
    }
    // Where the particle at x (on the row through the origin) lands: the camera at z = -5 looks
    // along +z with a vertical field of view of 60 degrees.
    static int ColumnOf(float x)
    {
        // Half of the 60 degree field, in radians, at distance 5 gives about 2.887 units. The
        // frame is square, so the vertical half extent serves as the horizontal one.
        const float halfWidth = 5.0f * std::tan(30.0f * 0.01745329f);
        // Pixel centres lie at half coordinates, hence the final 0.5. For x = -2.25 the position
        // is 7.06, less 0.5 is 6.56, which rounds to column 7; x = 2.25 gives column 56.
        return static_cast<int>(std::lround((x / halfWidth * 0.5f + 0.5f) * kParticleFrameSize - 0.5f));
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int column, int row)
    {
        // Rows are tightly packed with four bytes a pixel: column 7 of row 32 starts at byte (32 *
        // 64 + 7) * 4 = 8220.
        return frame.data() + (static_cast<size_t>(row) * kParticleFrameSize + static_cast<size_t>(column)) * 4;
    }
    // Ten places from -2.25 to 2.25, centred on the origin. The step of 0.5 is about 5.5 pixels
    // and a particle of size 0.4 about 4.4, so neighbours do not overlap.
    static float RowX(int i) { return -2.25f + 0.5f * static_cast<float>(i); }

    // Built with the fixture, so it exists before SetUp loads modules and shaders. The test's last
    // checks read its text.
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    ParticleFrameScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    GfxDevice* m_Device = nullptr;
    bool m_OwnPool = false;
    bool m_OwnContext = false;
    PresentedFramesGLES m_Frames;
    ForwardLoopSceneGLES m_Scene;
    Shader* m_ParticleShader = nullptr;
    Material* m_ParticleMaterial = nullptr;
    Texture* m_White = nullptr;
    // Kept as a member so that TearDown destroys it even when an assertion ends the test early.
    GameObject* m_Object = nullptr;
};

TEST_F(ParticleSystemFrameGLESTest, ParticlesAScriptRecoloursAreDrawnInTheirNewColour)
{
    // The null ends the variable list of component names.
    m_Object = CreateGameObject("Sparks", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ::ParticleSystem& system = *m_Object->QueryComponent<::ParticleSystem>();
    // Without this the system could emit particles of its own, and the exact counts below would
    // not hold.
    system.SetPlayOnAwake(false);
    // Makes the emitted positions world positions, which is what ColumnOf assumes.
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    ParticleSystemRenderer& renderer = *m_Object->QueryComponent<ParticleSystemRenderer>();
    renderer.SetMaterialAt(m_ParticleMaterial, 0);
    renderer.GetSettings().maxParticleSize = 10.0f;

    // The script emits ten particles with emit parameters, one a call along a row.
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&system);
    for (int i = 0; i < kRowLength; ++i)
    {
        te::ParticleSystemEmitParams params;
        // Clears every field, so whatever is not set below is zero. It has to come before the
        // setters, as it would wipe their values.
        std::memset(static_cast<void*>(&params), 0, sizeof(params));
        te::ParticleSystemEmitParams::set_position(&params, te::Vector3{RowX(i), 0.0f, 0.0f});
        // Standing still keeps each particle in its slot and pixel column through both frames.
        te::ParticleSystemEmitParams::set_velocity(&params, te::Vector3{0.0f, 0.0f, 0.0f});
        te::ParticleSystemEmitParams::set_startSize(&params, 0.4f);
        // Far longer than the two updates of 0.02, so no particle expires before it is read back
        // and drawn again.
        te::ParticleSystemEmitParams::set_startLifetime(&params, 10.0f);
        te::ParticleSystemEmitParams::set_startColor(&params, te::Color32{255, 128, 0, 255});
        te::ParticleSystem::EmitWithParams(script, params, 1);
    }
    ASSERT_EQ(kRowLength, te::ParticleSystem::get_particleCount(script));
    RenderFrame(system);
    EXPECT_EQ(static_cast<size_t>(kRowLength), renderer.GetRenderData().particleCount);

    // It reads them back, turns every other one blue and writes them.
    osk::Array* particles = osk::NewArray(te::ParticleSystemParticle::GetClass(), kRowLength);
    // The new array is referred to only by a local here and must outlive the collection to be
    // filled next.
    osk::Collect();
    // A smaller count would leave elements unfilled, and the loop below reads all ten.
    ASSERT_EQ(kRowLength, te::ParticleSystem::GetParticles(script, particles));
    // Points into the array's own storage, so edits through it are what SetParticlesWithSize
    // receives. It is valid only as long as the array lives.
    te::ParticleSystemParticle* read = osk::ArrayElements<te::ParticleSystemParticle>(particles);
    // Indexed by place in the row, not by index in the array.
    std::vector<bool> blue(kRowLength, false);
    for (int i = 0; i < kRowLength; ++i)
    {
        // Which particle is where is read from its position: the order is the system's.
        const int slot = static_cast<int>(std::lround((read[i].m_Position.x + 2.25f) / 0.5f));
        // Undoes RowX: x = -0.75 gives 1.5 / 0.5 = slot 3, which is odd and turns blue. The bounds
        // are asserted because the slot indexes the vector.
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, kRowLength);
        if (slot % 2 == 1)
        {
            // Only the colour changes; position and lifetime go back as they were read.
            read[i].m_StartColor = te::Color32{0, 80, 255, 255};
            blue[static_cast<size_t>(slot)] = true;
        }
    }
    te::ParticleSystem::SetParticlesWithSize(script, particles, kRowLength);
    RenderFrame(system);

    const std::vector<std::vector<uint8_t>> frames = Frames();
    // One presented frame for each RenderFrame call; both are indexed below.
    ASSERT_EQ(2u, frames.size());
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_SCRIPT_API_GOLDEN_FOLDER) + "/ScriptParticlesBeforeRecolour.png",
                                   frames[0].data(), kParticleFrameSize, kParticleFrameSize, 2));
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_SCRIPT_API_GOLDEN_FOLDER) + "/ScriptParticlesRecoloured.png",
                                   frames[1].data(), kParticleFrameSize, kParticleFrameSize, 2));
    // At each particle's centre: orange before, and after the script's write blue where it asked
    // and orange elsewhere.
    const int row = kParticleFrameSize / 2;
    // Row 32 touches the middle of the image, so it crosses the particles, about 4.4 pixels high,
    // whichever way up the rows are stored.
    for (int i = 0; i < kRowLength; ++i)
    {
        const int column = ColumnOf(RowX(i));
        const uint8_t* before = Pixel(frames[0], column, row);
        const uint8_t* after = Pixel(frames[1], column, row);
        EXPECT_GT(before[0], 200) << "particle " << i << " orange before";
        EXPECT_LT(before[2], 60) << "particle " << i << " orange before";
        if (blue[static_cast<size_t>(i)])
        {
            EXPECT_LT(after[0], 40) << "particle " << i << " blue after";
            EXPECT_GT(after[2], 200) << "particle " << i << " blue after";
        }
        else
        {
            // All four bytes must match exactly, which is possible because nothing moves between
            // the frames.
            EXPECT_EQ(0, std::memcmp(before, after, 4)) << "particle " << i << " unchanged";
        }
    }
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
    // Every internal call and type the particle script side asks for is there.
    std::istringstream lines(m_Capture.Text());
    // A line fails only when it holds both phrases, so a missing item that does not mention
    // particles is ignored.
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.find("Unable to find") != std::string::npos && line.find("Particle") != std::string::npos)
            << line;
}
} // namespace
