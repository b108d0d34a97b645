// Real-time reflection probe captures on the OpenGL ES device: a probe among coloured boxes
// refreshed one face per update (slicing mode 1) through the hidden capture camera, its six faces
// and the blurred mip chain of one face read back and compared with golden pictures.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
constexpr int kProbeCaptureSize = 16;

class ReflectionProbeCaptureGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        SetGfxThreadingMode(0);
        GetGraphicsCaps() = m_SavedCaps;
    }
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
};

// The cube filtering shaders as a build writes them, listed by name for the filtering materials.
bool LoadProbeCaptureShadersGLES(const std::vector<const char*>& files, std::vector<Shader*>& loaded,
                                 ScriptMapper& mapper, std::string& error)
{
    if (!LoadContentShadersGLES(files, loaded, error))
        return false;
    for (Shader* shader : loaded)
        mapper.AddShader(shader);
    return true;
}

// Level `mip` of every face in the mask side by side, each `size` wide, as RGBA8 rows.
std::vector<uint8_t> ReadCubeFacesGLES(RenderTexture& cube, int mip, int size, int faceMask, int& width)
{
    int count = 0;
    for (int face = 0; face < 6; ++face)
        count += (faceMask >> face) & 1;
    width = size * count;
    std::vector<uint8_t> strip(size_t(width) * size_t(size) * 4, 0);
    std::vector<uint8_t> face(size_t(size) * size_t(size) * 4);
    int column = 0;
    for (int f = 0; f < 6; ++f)
    {
        if (((faceMask >> f) & 1) == 0)
            continue;
        RenderTexture::SetActive(&cube, mip, f);
        GetGfxDevice().ReadPixels(face.data(), 0, 0, size, size, 0, 0);
        for (int y = 0; y < size; ++y)
            std::copy(face.begin() + size_t(y) * size * 4, face.begin() + size_t(y + 1) * size * 4,
                      strip.begin() + (size_t(y) * width + size_t(column) * size) * 4);
        ++column;
    }
    RenderTexture::SetActive(nullptr);
    return strip;
}

// Levels 0 to 4 of one face (16, 8, 4, 2 and 1 texels), each scaled up to 16 x 16 by repeating
// texels, side by side.
std::vector<uint8_t> ReadMipChainGLES(RenderTexture& cube, int face, int& width)
{
    const int levels = 5;
    width = kProbeCaptureSize * levels;
    std::vector<uint8_t> strip(size_t(width) * kProbeCaptureSize * 4, 0);
    for (int mip = 0; mip < levels; ++mip)
    {
        const int size = kProbeCaptureSize >> mip;
        std::vector<uint8_t> level(size_t(size) * size * 4);
        RenderTexture::SetActive(&cube, mip, face);
        GetGfxDevice().ReadPixels(level.data(), 0, 0, size, size, 0, 0);
        const int repeat = kProbeCaptureSize / size;
        for (int y = 0; y < kProbeCaptureSize; ++y)
        {
            for (int x = 0; x < kProbeCaptureSize; ++x)
            {
                const uint8_t* from = &level[(size_t(y / repeat) * size + size_t(x / repeat)) * 4];
                uint8_t* to = &strip[(size_t(y) * width + size_t(mip) * kProbeCaptureSize + size_t(x)) * 4];
                std::copy(from, from + 4, to);
            }
        }
    }
    RenderTexture::SetActive(nullptr);
    return strip;
}

// The probe's capture after a sliced refresh: its six faces side by side and the mip chain of
// face 4 (+z); empty when the scene could not be made.
struct ProbeCaptureStripsGLES
{
    std::vector<uint8_t> faces, mips;
    int facesWidth = 0, mipsWidth = 0;
    bool finished = false;
    bool hadMips = false;
};

// card: a card probe (box 4 x 3 x 6, looking along +z) refreshed all at once, its 2D capture
// read into `faces`; else the cube probe's sliced refresh.
void CaptureProbeAmongBoxesGLES(LogCapture& capture, ProbeCaptureStripsGLES& out, bool card = false)
{
    std::string colored;
    ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, colored));
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << capture.Text();
    InstallGfxDevice(*device);
    const bool ownPool = !IsRenderBufferPoolOpen();
    if (ownPool && !InitializeRenderBufferManager())
    {
        ADD_FAILURE() << "no render texture pool";
        DestroyGfxDevice();
        return;
    }
    const bool madeProbes = GetReflectionProbes() == nullptr;
    if (madeProbes)
        ReflectionProbes::Initialize();

    std::vector<Shader*> shaders;
    {
        TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
        std::string error;
        const bool loaded = LoadProbeCaptureShadersGLES({"CubeBlur.shader", "CubeCopy.shader", "CubeBlend.shader", "BlitCopy.shader"},
                                                        shaders, mapper.Install(), error);
        ForwardLoopSceneGLES scene;
        if (!loaded || !scene.Create(colored))
        {
            ADD_FAILURE() << "scene set-up: " << error;
            for (Shader* shader : shaders)
                DestroySingleObject(shader);
            if (madeProbes)
                ReflectionProbes::Cleanup();
            DestroyGfxDevice();
            if (ownPool)
                CleanupRenderBufferManager();
            return;
        }
        // Boxes to the right, above, ahead and to the left of the probe; nothing behind or below.
        scene.AddBox(Vector3f(2.5f, 0, 0), 1.5f);
        scene.AddBox(Vector3f(0, 2.5f, 0), 1.5f);
        scene.AddBox(Vector3f(0, 0, 2.5f), 1.5f);
        scene.AddBox(Vector3f(-2.5f, 0.8f, 0), 1.0f);
        GameObject* probeObject = CreateGameObject("Probe", "Transform", "ReflectionProbe", nullptr);
        ReflectionProbe* probe = probeObject->QueryComponent<ReflectionProbe>();
        probe->SetMode(kReflectionProbeRealtime);
        probe->SetRefreshMode(kReflectionProbeRefreshViaScripting);
        probe->SetResolution(kProbeCaptureSize);
        probe->SetHDR(false);
        probe->SetNearClip(0.3f);
        probe->SetFarClip(50.0f);
        if (card)
        {
            probe->SetProbeType(kReflectionProbeCard);
            probe->SetBoxSize(Vector3f(4.0f, 3.0f, 6.0f));
        }
        GetRendererUpdateManager().UpdateAll(GetRendererScene());

        ReflectionProbes& probes = *GetReflectionProbes();
        probes.RenderProbe(*probe, card ? 2 : 1, nullptr, false);
        // Six face steps, then the two filtering steps: the last update finishes the refresh; a
        // card is rendered and finished in one.
        for (int step = 0; step < (card ? 1 : 8); ++step)
        {
            device->BeginFrame();
            out.finished = probes.Update();
            device->EndFrame();
        }
        RenderTexture* captured = probe->GetRealtimeTexture();
        if (card && captured != nullptr && captured->GetDataWidth() == kProbeCaptureSize)
        {
            device->BeginFrame();
            out.faces.assign(size_t(kProbeCaptureSize) * kProbeCaptureSize * 4, 0);
            RenderTexture::SetActive(captured);
            device->ReadPixels(out.faces.data(), 0, 0, kProbeCaptureSize, kProbeCaptureSize, 0, 0);
            RenderTexture::SetActive(nullptr);
            out.facesWidth = kProbeCaptureSize;
            device->EndFrame();
            device->FinishRendering();
        }
        else if (captured != nullptr && captured->GetDataWidth() == kProbeCaptureSize)
        {
            device->BeginFrame();
            out.faces = ReadCubeFacesGLES(*captured, 0, kProbeCaptureSize, 63, out.facesWidth);
            out.hadMips = captured->GetMipmapCount() >= 5;
            if (out.hadMips)
                out.mips = ReadMipChainGLES(*captured, 4, out.mipsWidth);
            device->EndFrame();
            device->FinishRendering();
        }
        DestroyObjectHighLevel(probeObject);
        probes.ReleaseFreeCaptureRecords(true);
        scene.Release();
    }
    if (madeProbes)
        ReflectionProbes::Cleanup();
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    DestroyGfxDevice();
    if (ownPool)
        CleanupRenderBufferManager();
}

// Boxes to the right, above, ahead and to the left of the probe show on its +x, +y, +z and -x
// faces; the faces behind and below show the clear.
TEST_F(ReflectionProbeCaptureGLESTest, ASlicedRefreshCapturesTheBoxesAroundTheProbe)
{
    ProbeCaptureStripsGLES strips;
    CaptureProbeAmongBoxesGLES(m_Capture, strips);
    EXPECT_TRUE(strips.finished) << "the eighth step finishes the refresh";
    ASSERT_FALSE(strips.faces.empty()) << m_Capture.Text();
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ReflectionProbeCapturedFaces.png",
                                   strips.faces.data(), uint32_t(strips.facesWidth), kProbeCaptureSize, 2));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

// The capture's mips are blurred: the box ahead spreads and fades level by level.
TEST_F(ReflectionProbeCaptureGLESTest, TheCapturesMipChainIsBlurred)
{
    ProbeCaptureStripsGLES strips;
    CaptureProbeAmongBoxesGLES(m_Capture, strips);
    ASSERT_TRUE(strips.hadMips) << "the capture keeps a mip chain";
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ReflectionProbeCapturedMips.png",
                                   strips.mips.data(), uint32_t(strips.mipsWidth), kProbeCaptureSize, 2));
}
// A card probe renders once, orthographically along its forward axis, into a 2D texture framed by
// its box (4 x 3): the box ahead fills the middle, the boxes to the right and left show at the
// edges, the one above stays out.
TEST_F(ReflectionProbeCaptureGLESTest, ACardProbeCapturesWhatItsBoxFramesAhead)
{
    ProbeCaptureStripsGLES card;
    CaptureProbeAmongBoxesGLES(m_Capture, card, true);
    ASSERT_FALSE(card.faces.empty()) << m_Capture.Text();
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/ReflectionProbeCapturedCard.png",
                                   card.faces.data(), kProbeCaptureSize, kProbeCaptureSize, 2))
        << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
