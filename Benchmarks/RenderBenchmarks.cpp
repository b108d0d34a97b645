// A battle frame's cost at the game's 1136 x 640 on Mesa's OpenGL ES device.
// - BattleFrame: a camera's whole render (cull, render nodes, items, sort, draws) of a battle map
//   made of the content's own models (Content/Models, read by DataBuilder's glTF reader): the
//   48 x 32 field, each side's six structures on its home pads, sixteen mechs of body, legs and
//   gun, the deposits and the build pads, seen straight down by an orthographic camera of size 16
//   as the battle camera sees it; every model in the content's lit shader (Lit/Diffuse, its
//   forward base pass) in the colour of its content material, lit by the battle maps' sun with
//   its soft shadows at the game's "High" quality (40 units; one cascade, as the engine gives an
//   orthographic camera) and, as on OpenGL ES 3, the screen-space collector; the field samples the ground texture, the rest the shader's
//   default white. The peer, BareBattleFrame, is a minimal renderer written here: one vertex
//   array and index buffer per model; the same shadow work with the GL programs the engine made:
//   every object into each cascade of a depth map with the lit shader's caster program, the
//   camera's depth texture with it too, the collector's program over a full-screen quad into a
//   mask, then the lit pass's screen-shadowed program sampling the mask: the sun, ambient and
//   texture set once, then per object its colour, one glUniformMatrix4fv and glDrawElements,
//   culling nothing (every object is in view and casts). The light's matrices and bias per
//   cascade and the collector's values are the engine's, read back from the GL state of its
//   warm-up frame (the peer times the GL work, not the fitting of cascades), and so are the sun's
//   colour and the ambient light. Both clear to one colour and end with glFinish; "covered"
//   counts the pixels each frame drew over the clear colour and "brightness" their mean byte;
//   each side compares its picture with the other's last one and is skipped when they differ
//   ("differing": pixels off by more than one level, none allowed). The goal is the
//   engine at or under 0.8 times the peer ("vs_bare"). With LP_NUM_THREADS=0 llvmpipe
//   rasterises on the calling thread, which keeps the figures steady on a shared machine:
//     LP_NUM_THREADS=0 taskset -c 12,13 build/rel/Benchmarks/RenderBenchmarks
//       --benchmark_filter=BattleFrame --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   With TEVRA_BATTLE_PASSES=1 in the environment both frames are split by pass instead, for a
//   diagnostic run whose times are not the pair's (every pass ends with glFinish): "us_<pass>" is
//   each pass's mean time (the engine's named for the camera or light event that ends it, the
//   work between passes included), "us_lit_again" the bare lit pass drawn once more over its
//   finished depth (the lit pass without overdraw), and the bare frame counts the fragments of
//   its passes that pass the depth test ("fragments_shadowmap", "fragments_camera", the latter
//   for the depth texture and the lit pass alike, over "pixels_camera" covered pixels).
// - DrawnMatch300Frames: the run command's whole frame, drawn, in the real player. At start-up
//   the sample bundle is written as tools/run.sh writes it (the DataBuilder program's "bundle",
//   then Content/ copied into its Data) into a folder under /tmp, removed at the end; the battle
//   frame reads the built-in resources from it as the player does. Each iteration
//   runs the TevraPlayer program twice with run.sh's match (the BotMatch scene, the virtual
//   clock, OpenGL ES at 568x320@2 = 1136 x 640 pixels, the default seed 55, every frame drawn, no
//   PNG written), each on a home folder of its own made anew: --shell-frames 60 and 360. The
//   difference over 300 is the manual time and "ms_per_frame": start-up and loading cancel out,
//   frames 61 to 360 of the match remain. This is no pair: the match draws far more than the
//   static battle frame (particles, trails, the interface, the sky), so "static_frames" (how many
//   of BareBattleFrame's frames of the same run one match frame costs) is a yardstick of how the
//   match compares with a frame of known work, not a ratio against a peer. Run both together:
//   the player lets llvmpipe use the cores it may, and so must the static frame for the yardstick
//   to mean anything, hence this one is run without LP_NUM_THREADS=0:
//     taskset -c 8-11 build/rel/Benchmarks/RenderBenchmarks --benchmark_filter='DrawnMatch|BareBattleFrame'
//   Three iterations, about a minute on four cores; no ctest runs the benchmark programs, so it is
//   registered like the others and a filter that does not name it leaves it out. The children's
//   output goes to /dev/null; a player that does not start, fails or runs past 300 s (killed)
//   ends the benchmark with the reason and the command line to run it by hand.
// The submission of many draws through the device against the same bare calls is
// GLESDrawBenchmarks' (aim 1.2 times).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "Benchmarks/BattleGroundTextureBench.h"
#include "Benchmarks/BenchmarkChildRun.h"
#include "Benchmarks/BenchmarkSampleBundle.h"
#include "Benchmarks/DirectGLESBenchmarkDevice.h"
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

namespace
{
constexpr int kBattleWidth = 1136;
constexpr int kBattleHeight = 640;
// The clear colour both frames start from, (0.1, 0.1, 0.2) in bytes.
constexpr uint8_t kBattleClear[3] = {26, 26, 51};

class BattleBenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kBattleWidth; }
    int GetHeight() const override { return kBattleHeight; }
};

// One object of the battle: a content model at a place, turned about y.
struct BattlePiece
{
    const char* model;
    float x, y, z, turn;
};

// Both homes' six pads with a structure on each, mirrored for red; mechs in two groups meeting in
// the middle; the deposits and the pads of the middle areas.
std::vector<BattlePiece> BattlePieces()
{
    std::vector<BattlePiece> pieces = {{"Field", 0, 0, 0, 0}};
    const float pads[6][2] = {{-2, 3}, {-2, -3}, {1, 0}, {1, 4}, {1, -4}, {-3, 0}};
    const char* structures[6] = {"Headquarters", "Collector", "Armoury", "Workshop", "ResearchLab", "DefenceTurret"};
    for (int side = 0; side < 2; ++side)
    {
        const float mirror = side == 0 ? 1.0f : -1.0f;
        const float homeX = side == 0 ? -18.0f : 18.0f;
        for (int i = 0; i < 6; ++i)
        {
            const float x = homeX + mirror * pads[i][0], z = mirror * pads[i][1];
            pieces.push_back({"SitePad", x, 0, z, 0});
            pieces.push_back({structures[i], x, 0, z, side == 0 ? 90.0f : 270.0f});
        }
        pieces.push_back({"Deposit", homeX - mirror * 3.0f, 0, -mirror * 7.0f, 0});
        for (int m = 0; m < 8; ++m)
        {
            const float x = -mirror * (4.0f + 1.8f * float(m % 4)), z = -3.0f + 2.0f * float(m / 4) + mirror;
            const float turn = side == 0 ? 90.0f : 270.0f;
            pieces.push_back({m % 2 == 0 ? "SprinterLegs" : "CrawlerTracks", x, 0, z, turn});
            pieces.push_back({"MechBody", x, 0, z, turn});
            pieces.push_back({m % 3 == 0 ? "HowitzerGun" : (m % 3 == 1 ? "AutocannonGun" : "LauncherRack"), x, 0, z, turn});
        }
    }
    for (const float z : {-10.0f, 10.0f})
        pieces.push_back({"SitePad", 0, 0, z, 0});
    return pieces;
}

struct RenderBench
{
    std::string coloredText;
    GfxDevice* device = nullptr;
    BattleBenchScreen screen;
    ForwardLoopSceneGLES scene;
    std::map<std::string, Mesh*> meshes;
    std::vector<Shader*> shaders;
    std::map<std::string, Material*> materials;
    GameObject* sun = nullptr;
    Texture* ground = nullptr;
    QualitySettings* quality = nullptr;
    GraphicsSettings* graphics = nullptr;
    bool ownPassContext = false;
    double bareSeconds = 0.0;
    // The last picture each side drew, read back; the other side's run compares its own with it.
    std::vector<uint8_t> barePicture, enginePicture;
    bool ok = false;
};
RenderBench* s_RenderBench = nullptr;

// A diagnostic split of both frames by pass (TEVRA_BATTLE_PASSES set): each pass ends with
// glFinish and its time is summed under its name, given as the counter "us_<name>", the mean per
// frame. Such a run's times are not the pair's (the frames wait between passes).
class BattlePassSplit
{
public:
    bool on = false;

    void Start(GLEntryPointsGLES& gl)
    {
        if (!on)
            return;
        m_GL = &gl;
        gl.glFinish();
        m_Last = std::chrono::steady_clock::now();
    }
    void End(const char* pass)
    {
        if (!on || m_GL == nullptr)
            return;
        m_GL->glFinish();
        const auto now = std::chrono::steady_clock::now();
        m_Seconds[pass] += std::chrono::duration<double>(now - m_Last).count();
        m_Last = now;
    }
    // The counters of the passes over that many frames, and a fresh start.
    void Report(benchmark::State& state, int64_t frames)
    {
        for (const auto& [pass, seconds] : m_Seconds)
            state.counters["us_" + pass] = frames > 0 ? seconds / double(frames) * 1e6 : 0.0;
        m_Seconds.clear();
    }

private:
    GLEntryPointsGLES* m_GL = nullptr;
    std::chrono::steady_clock::time_point m_Last;
    std::map<std::string, double> m_Seconds;
};
BattlePassSplit s_PassSplit;

// The engine's passes end at its camera's and sun's events; each interval is named for the event
// that closes it (the work before the map, the map, the work up to the depth texture, ...).
struct BattlePassEvent
{
    bool light;
    int event;
    const char* pass;
};
constexpr BattlePassEvent kBattlePassEvents[] = {
    {true, kLightEventBeforeShadowMap, "before_shadowmap"},
    {true, kLightEventAfterShadowMap, "shadowmap"},
    {false, kCameraEventBeforeDepthTexture, "before_depth"},
    {false, kCameraEventAfterDepthTexture, "depth"},
    {true, kLightEventBeforeScreenspaceMask, "before_mask"},
    {true, kLightEventAfterScreenspaceMask, "mask"},
    {false, kCameraEventBeforeForwardOpaque, "before_lit"},
    {false, kCameraEventAfterForwardOpaque, "lit"},
};

void EndBattlePassAtEvent(int index)
{
    s_PassSplit.End(kBattlePassEvents[index].pass);
}

// The colour of the content material each model draws with.
ColorRGBAf BattleMaterialColor(const std::string& model)
{
    if (model == "SitePad")
        return ColorRGBAf(0.45f, 0.43f, 0.4f, 1);
    if (model == "Deposit")
        return ColorRGBAf(0.35f, 0.9f, 0.85f, 1);
    if (model == "MechBody")
        return ColorRGBAf(0.85f, 0.85f, 0.85f, 1);
    if (model == "SprinterLegs" || model == "CrawlerTracks" || model.find("Gun") != std::string::npos ||
        model == "LauncherRack")
        return ColorRGBAf(0.36f, 0.37f, 0.4f, 1);
    if (model == "Field")
        return ColorRGBAf(1, 1, 1, 1);
    return ColorRGBAf(0.8f, 0.8f, 0.78f, 1);
}

// The battle maps' sun: its colour, intensity and turn (50 degrees down, 30 to the left).
constexpr float kBattleSunColor[3] = {1.0f, 0.95f, 0.85f};
constexpr float kBattleSunIntensity = 0.95f;

// The content's model.
Mesh* LoadBattleModel(const std::string& name)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    std::string error;
    if (!BuildMeshFromGltf(std::string(TEVRA_CONTENT_FOLDER) + "/Models/" + name + ".gltf", *mesh, error))
    {
        DestroySingleObject(mesh);
        return nullptr;
    }
    mesh->SetName(name.c_str());
    return mesh;
}

bool StartRenderBench()
{
    if (!StartBenchmarkObjectModel())
        return false;
    s_RenderBench = new RenderBench();
    RenderBench& b = *s_RenderBench;
    if (!FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, b.coloredText))
        return false;
    // The built-in resources the player reads from its bundle (among them what a shader that
    // cannot draw falls back to).
    if (!UseSampleBundleBuiltinResources("RenderBenchmarks"))
        return false;
    b.device = StartDirectGLESBenchmarkDevice(kBattleWidth, kBattleHeight);
    if (b.device == nullptr)
        return false;
    // The graphics half of the engine's start-up, as the player runs it once its device exists:
    // among others the built-in textures a material's unset texture properties draw with (the
    // lit shader's default white albedo); without them such a draw samples whatever texture the
    // unit held last.
    if (!InitializeEngineGraphics())
        return false;
    SetScreenManager(&b.screen);
    if (!b.scene.Create(b.coloredText))
        return false;
    // The game's shadows: its "High" quality level and its graphics settings, which name the
    // screen-space collector and cascade the upper tiers' maps.
    b.quality = NewObjectUnregistered<QualitySettings>();
    Object::AllocateInstanceIDAndRegister(b.quality);
    b.quality->Reset();
    b.quality->SetQualityLevels(QualitySettings::MakeDefaultLevels(), 3);
    b.graphics = NewObjectUnregistered<GraphicsSettings>();
    Object::AllocateInstanceIDAndRegister(b.graphics);
    b.graphics->Reset();
    if (!SetManagerInContext(ManagerContext::kQualitySettings, b.quality) ||
        !SetManagerInContext(ManagerContext::kGraphicsSettings, b.graphics))
        return false;
    TierGraphicsSettings tier = b.graphics->GetTierSettings(GetGraphicsCaps().activeTier);
    tier.renderingPath = 1;
    tier.useCascadedShadowMaps = true;
    b.graphics->SetTierSettings(GetGraphicsCaps().activeTier, tier);
    // The collector reads the camera's depth texture from the global context.
    b.ownPassContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (b.ownPassContext && !CreateGlobalShaderPassContext())
        return false;
    std::string error;
    // The lit shader's fallback and the one that falls back to are loaded beside it.
    if (!LoadContentShadersGLES({"Lit.shader", "Standard.shader", "Unlit.shader", "Internal-ScreenSpaceShadows.shader"},
                                b.shaders, error) ||
        !b.shaders[0]->IsSupported())
        return false;
    BuiltinShaderSettings& collector = b.graphics->GetBuiltinShaderSettings(BuiltinShaderType::ScreenSpaceShadows);
    collector.m_Mode = 1;
    collector.m_Shader = PPtr<Shader>::FromInstanceID(b.shaders[3]->GetInstanceID());
    // The field's ground texture, repeated once over it, bilinear.
    b.ground = LoadBattleGroundTextureBench(std::string(TEVRA_CONTENT_FOLDER) + "/Textures/ground.png");
    if (b.ground == nullptr)
        return false;
    b.sun = CreateGameObject("Sun", "Transform", "Light", nullptr);
    b.sun->QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(0, 10, 0),
                                                             EulerToQuaternion(Vector3f(0.87266463f, -0.52359878f, 0.0f)));
    Light& sun = *b.sun->QueryComponent<Light>();
    sun.SetType(kLightDirectional);
    sun.SetColor(ColorRGBAf(kBattleSunColor[0], kBattleSunColor[1], kBattleSunColor[2], 1));
    sun.SetIntensity(kBattleSunIntensity);
    sun.SetShadowType(2);
    // The battle camera: 30 up, looking straight down, 16 units above and below the middle.
    Transform& eye = *b.scene.cameraObject->QueryComponent<Transform>();
    eye.SetPositionAndRotation(Vector3f(0, 30, 0), EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
    b.scene.camera->SetOrthographic(true);
    b.scene.camera->SetOrthographicSize(16.0f);
    b.scene.camera->SetNear(0.3f);
    b.scene.camera->SetFar(100.0f);
    b.scene.camera->SetClearFlags(Camera::kSolidColor);
    b.scene.camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1.0f));
    constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
    for (const BattlePiece& piece : BattlePieces())
    {
        Mesh*& mesh = b.meshes[piece.model];
        if (mesh == nullptr && (mesh = LoadBattleModel(piece.model)) == nullptr)
            return false;
        Material*& material = b.materials[piece.model];
        if (material == nullptr)
        {
            material = Material::CreateMaterial(b.shaders[0], 0);
            material->SetColor(FastPropertyName::FromName("_Color"), BattleMaterialColor(piece.model));
            if (std::string(piece.model) == "Field")
                material->SetTexture(FastPropertyName::FromName("_MainTex"), b.ground);
        }
        b.scene.AddObject(mesh, material, Vector3f(piece.x, piece.y, piece.z),
                          EulerToQuaternion(Vector3f(0, piece.turn * kRadiansPerDegree, 0)), 1.0f);
    }
    GetRendererUpdateManager().UpdateAll(GetRendererScene());
    b.ok = true;
    return true;
}

void StopRenderBench()
{
    if (s_RenderBench == nullptr)
        return;
    RenderBench& b = *s_RenderBench;
    if (b.sun != nullptr)
        DestroyObjectHighLevel(b.sun);
    if (b.scene.camera != nullptr)
        b.scene.Release();
    for (auto& [name, material] : b.materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
    }
    for (Shader* shader : b.shaders)
        DestroySingleObject(shader);
    DestroyBattleGroundTextureBench(b.ground);
    // The shadow maps and textures went back to the render-buffer pool; they go with the device.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
    if (b.ownPassContext)
        DeleteGlobalShaderPassContext();
    for (auto [slot, manager] : {std::pair<int, Object*>{ManagerContext::kQualitySettings, b.quality},
                                 std::pair<int, Object*>{ManagerContext::kGraphicsSettings, b.graphics}})
    {
        if (manager == nullptr)
            continue;
        SetManagerInContext(slot, nullptr);
        DestroySingleObject(manager);
    }
    for (auto& [name, mesh] : b.meshes)
    {
        if (mesh != nullptr)
            DestroySingleObject(mesh);
    }
    SetScreenManager(nullptr);
    if (b.device != nullptr)
        DestroyGfxDevice();
    delete s_RenderBench;
    s_RenderBench = nullptr;
    StopBenchmarkObjectModel();
}

// The pixels of the device's target that are not the clear colour's (both frames cover the
// same) and their mean brightness (the same when both frames shade and shadow alike); -1 when
// they cannot be read.
struct BattleCoverage
{
    double covered = -1.0, brightness = -1.0;
    std::vector<uint8_t> pixels; // empty when they could not be read
};

BattleCoverage CoverageOf(std::vector<uint8_t> pixels);

// The engine's frame, read through the device from its target.
BattleCoverage CoveredPixels(GfxDeviceGLES& device)
{
    std::vector<uint8_t> pixels(size_t(kBattleWidth) * kBattleHeight * 4);
    if (!device.ReadPixelsRect(0, 0, kBattleWidth, kBattleHeight, pixels.data()))
        return BattleCoverage();
    return CoverageOf(std::move(pixels));
}

// The bare frame, read straight from the framebuffer it drew into (the device reads the target it
// tracks, which is not what bare calls drew), the read binding put back after.
BattleCoverage CoveredPixels(GLEntryPointsGLES& gl, GLuint framebuffer)
{
    GLint read = 0;
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<uint8_t> pixels(size_t(kBattleWidth) * kBattleHeight * 4);
    gl.glReadPixels(0, 0, kBattleWidth, kBattleHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const bool failed = gl.glGetError() != GL_NO_ERROR;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    return failed ? BattleCoverage() : CoverageOf(std::move(pixels));
}

BattleCoverage CoverageOf(std::vector<uint8_t> pixels)
{
    BattleCoverage coverage;
    double covered = 0, brightness = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        if (std::abs(int(pixels[i]) - kBattleClear[0]) > 2 || std::abs(int(pixels[i + 1]) - kBattleClear[1]) > 2 ||
            std::abs(int(pixels[i + 2]) - kBattleClear[2]) > 2)
        {
            ++covered;
            brightness += double(pixels[i]) + double(pixels[i + 1]) + double(pixels[i + 2]);
        }
    }
    coverage.covered = covered;
    coverage.brightness = covered > 0 ? brightness / (3.0 * covered) : 0.0;
    coverage.pixels = std::move(pixels);
    return coverage;
}

// Empty when the two frames are the same picture (a channel may differ by one level, from the
// two sides' rounding), else how they differ; a side that has not drawn yet agrees. differing
// gets the pixels that differ by more.
std::string BattlePicturesDisagree(const std::vector<uint8_t>& mine, const std::vector<uint8_t>& other,
                                   size_t& differing)
{
    differing = 0;
    if (other.empty())
        return std::string();
    if (mine.size() != other.size())
        return "the frame could not be read back";
    for (size_t i = 0; i < mine.size(); i += 4)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (std::abs(int(mine[i + c]) - int(other[i + c])) > 1)
            {
                ++differing;
                break;
            }
        }
    }
    if (differing == 0)
        return std::string();
    return "the engine's frame and the bare renderer's differ in " + std::to_string(differing) + " of " +
           std::to_string(mine.size() / 4) + " pixels";
}

// Every plain uniform of a program (not those in blocks) as it stands, so that a bare renderer
// that sets uniforms of the engine's programs can give them back: the device uploads only the
// values it changed since a program's last draw, so a value changed behind it would stay.
class ProgramUniforms
{
public:
    void Take(GLEntryPointsGLES& gl, PFNGLGETUNIFORMFVPROC getUniformfv, GLuint program)
    {
        m_Program = program;
        m_Values.clear();
        GLint count = 0;
        gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint index = 0; index < count; ++index)
        {
            char name[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            gl.glGetActiveUniform(program, GLuint(index), sizeof(name), &length, &size, &type, name);
            std::string base(name, size_t(length));
            if (const size_t bracket = base.find('['); bracket != std::string::npos)
                base.resize(bracket);
            for (GLint element = 0; element < size; ++element)
            {
                const std::string elementName = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
                Value value;
                value.location = gl.glGetUniformLocation(program, elementName.c_str());
                value.type = type;
                if (value.location < 0)
                    continue;
                if (IsFloat(type))
                    getUniformfv(program, value.location, value.floats);
                else
                    gl.glGetUniformiv(program, value.location, value.ints);
                m_Values.push_back(value);
            }
        }
    }

    // Sets them again (the program becomes the current one).
    void Give(GLEntryPointsGLES& gl) const
    {
        if (m_Program == 0)
            return;
        gl.glUseProgram(m_Program);
        for (const Value& value : m_Values)
        {
            const GLint at = value.location;
            const GLuint* bits = reinterpret_cast<const GLuint*>(value.ints);
            switch (value.type)
            {
            case GL_FLOAT: gl.glUniform1fv(at, 1, value.floats); break;
            case GL_FLOAT_VEC2: gl.glUniform2fv(at, 1, value.floats); break;
            case GL_FLOAT_VEC3: gl.glUniform3fv(at, 1, value.floats); break;
            case GL_FLOAT_VEC4: gl.glUniform4fv(at, 1, value.floats); break;
            case GL_FLOAT_MAT3: gl.glUniformMatrix3fv(at, 1, GL_FALSE, value.floats); break;
            case GL_FLOAT_MAT4: gl.glUniformMatrix4fv(at, 1, GL_FALSE, value.floats); break;
            case GL_UNSIGNED_INT: gl.glUniform1uiv(at, 1, bits); break;
            case GL_UNSIGNED_INT_VEC2: gl.glUniform2uiv(at, 1, bits); break;
            case GL_UNSIGNED_INT_VEC3: gl.glUniform3uiv(at, 1, bits); break;
            case GL_UNSIGNED_INT_VEC4: gl.glUniform4uiv(at, 1, bits); break;
            case GL_INT_VEC2:
            case GL_BOOL_VEC2: gl.glUniform2iv(at, 1, value.ints); break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3: gl.glUniform3iv(at, 1, value.ints); break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4: gl.glUniform4iv(at, 1, value.ints); break;
            case GL_FLOAT_MAT2: // the content's programs have none; left as they are
                break;
            default: gl.glUniform1iv(at, 1, value.ints); break; // int, bool and the samplers
            }
        }
    }

    // The value of one uniform as taken (vec4 and smaller), or false when the program has none.
    bool Find(GLEntryPointsGLES& gl, const char* name, float out[4]) const
    {
        const GLint location = gl.glGetUniformLocation(m_Program, name);
        for (const Value& value : m_Values)
        {
            if (value.location == location && location >= 0 && IsFloat(value.type))
            {
                std::memcpy(out, value.floats, 4 * sizeof(float));
                return true;
            }
        }
        return false;
    }

private:
    struct Value
    {
        GLint location = -1;
        GLenum type = 0;
        GLfloat floats[16] = {};
        GLint ints[4] = {};
    };
    static bool IsFloat(GLenum type)
    {
        return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4 ||
               type == GL_FLOAT_MAT2 || type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4;
    }
    GLuint m_Program = 0;
    std::vector<Value> m_Values;
};

// A model's corners, normals and texture coordinates interleaved, and its indices, as the bare
// renderer binds them.
struct BareModelGL
{
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

BareModelGL UploadBareModel(GLEntryPointsGLES& gl, const Mesh& mesh, const GLint attributes[3])
{
    const int count = int(mesh.GetVertexCount());
    std::vector<Vector3f> positions(static_cast<size_t>(count)), normals(static_cast<size_t>(count));
    std::vector<float> uvs(static_cast<size_t>(count) * 2, 0.0f);
    mesh.GetVertices(positions.data());
    mesh.GetNormals(normals.data());
    mesh.GetUV(0, 2, uvs.data());
    std::vector<float> vertices;
    for (size_t i = 0; i < size_t(count); ++i)
    {
        const Vector3f& p = positions[i];
        const Vector3f& n = normals[i];
        const float v[8] = {p.x, p.y, p.z, n.x, n.y, n.z, uvs[i * 2], uvs[i * 2 + 1]};
        vertices.insert(vertices.end(), v, v + 8);
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices, 0, false);
    BareModelGL model;
    gl.glGenVertexArrays(1, &model.vao);
    gl.glBindVertexArray(model.vao);
    gl.glGenBuffers(1, &model.vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, model.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    gl.glGenBuffers(1, &model.ibo);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model.ibo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    model.indexCount = GLsizei(indices.size());
    const GLint sizes[3] = {3, 3, 2};
    const size_t offsets[3] = {0, 12, 24};
    for (int a = 0; a < 3; ++a)
    {
        if (attributes[a] < 0)
            continue;
        gl.glEnableVertexAttribArray(GLuint(attributes[a]));
        gl.glVertexAttribPointer(GLuint(attributes[a]), sizes[a], GL_FLOAT, GL_FALSE, 32,
                                 reinterpret_cast<const void*>(offsets[a]));
    }
    return model;
}

// The first variant of a pass's program that the engine made and the keywords accept; null
// when none was made.
template <class Accept>
GLuint MadeBareProgram(const ShaderPass& pass, Accept accept)
{
    const ShaderProgram& stage = *pass.m_State.GetProgram(kShaderStageVertex);
    for (int v = 0; v < stage.GetVariantCount(); ++v)
    {
        const GpuProgram* gpu = stage.GetVariant(v).program;
        if (gpu != nullptr && accept(stage.GetVariantKeywords(v)))
            return static_cast<const GlslGpuProgramGLES*>(gpu)->GetGLProgram();
    }
    return 0;
}

ShaderPass* FindBarePass(Shader& shader, const char* name)
{
    std::vector<ShaderPass*> passes;
    shader.GetRuntimeShader()->GetSubShader(0).FindPassesByName(name, passes);
    return passes.empty() ? nullptr : passes[0];
}

// One cascade of the engine's shadow map as its caster draws left it: the light's matrix, the
// bias and the cascade's part of the map.
struct BareCascade
{
    float viewProjection[16];
    float bias[4];
    GLint viewport[4];
};
std::vector<BareCascade> s_BareCascades;
bool s_BareCascadesWanted = false;
PFNGLGETUNIFORMFVPROC s_BareGetUniformfv = nullptr;
GLEntryPointsGLES* s_BareCaptureGL = nullptr;

void CaptureBareCascade(int)
{
    if (!s_BareCascadesWanted || s_BareGetUniformfv == nullptr || s_BareCaptureGL == nullptr)
        return;
    GLEntryPointsGLES& gl = *s_BareCaptureGL;
    GLint program = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    BareCascade cascade{};
    s_BareGetUniformfv(GLuint(program), gl.glGetUniformLocation(GLuint(program), "tevra_MatrixVP"), cascade.viewProjection);
    s_BareGetUniformfv(GLuint(program), gl.glGetUniformLocation(GLuint(program), "tevra_LightShadowBias"), cascade.bias);
    gl.glGetIntegerv(GL_VIEWPORT, cascade.viewport);
    s_BareCascades.push_back(cascade);
}

// A depth texture, or a colour one, as a framebuffer's only attachment.
struct BareTarget
{
    GLuint texture = 0, framebuffer = 0;
};

// A depth target's bits: 16 or 24 (0: a colour target). The framebuffer and texture bindings are
// put back as found: the device binds its own target only when its record says another is bound,
// so a framebuffer left bound here would take the frame the device's next clear and draws meant
// for its target.
BareTarget MakeBareTarget(GLEntryPointsGLES& gl, int width, int height, int depthBits)
{
    const bool depth = depthBits != 0;
    GLint framebuffer = 0, texture = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    BareTarget target;
    gl.glGenTextures(1, &target.texture);
    gl.glBindTexture(GL_TEXTURE_2D, target.texture);
    if (depth)
        gl.glTexImage2D(GL_TEXTURE_2D, 0, depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width, height, 0,
                        GL_DEPTH_COMPONENT, depthBits == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
    else
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glGenFramebuffers(1, &target.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              target.texture, 0);
    const GLenum none = GL_NONE, colour = GL_COLOR_ATTACHMENT0;
    gl.glDrawBuffers(1, depth ? &none : &colour);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        target.framebuffer = 0;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    return target;
}

void FreeBareTarget(GLEntryPointsGLES& gl, BareTarget& target)
{
    if (target.framebuffer != 0)
        gl.glDeleteFramebuffers(1, &target.framebuffer);
    gl.glDeleteTextures(1, &target.texture);
}

// One object as the bare renderer draws it: its model for the lit pass and for the casters, its
// place, colour and albedo texture.
struct BareDraw
{
    const BareModelGL* model;
    const BareModelGL* casterModel;
    Matrix4x4f world;
    ColorRGBAf color;
    GLuint texture;
};

// One view of a counted pass: its view-projection matrix and viewport.
struct BareCountedView
{
    const float* viewProjection;
    GLint viewport[4];
};

// For the pass split: the fragments of the draws (their caster models, positions at the given
// attribute location) that pass a less-or-equal depth test with back faces culled, as the bare
// passes draw them, through each view in turn into a width x height target of its own: each
// fragment adds one to its pixel, so the sum is what a pass with an early depth test shades, and
// the pixels with any are the ones it covers. The device's target is bound again after.
void CountBareFragments(GLEntryPointsGLES& gl, GLint positionLocation, GLuint deviceTarget, int width, int height,
                        const std::vector<BareCountedView>& views, const std::vector<BareDraw>& draws,
                        double& fragments, double& pixels)
{
    fragments = pixels = 0.0;
    const std::string vertexText = "#version 300 es\nlayout(location = " + std::to_string(positionLocation) +
                                   ") in vec4 in_POSITION0;\nuniform mat4 viewProjection;\nuniform mat4 world;\n"
                                   "void main() { gl_Position = viewProjection * (world * vec4(in_POSITION0.xyz, 1.0)); }\n";
    const char* fragmentText =
        "#version 300 es\nprecision mediump float;\nout vec4 one;\nvoid main() { one = vec4(1.0 / 255.0); }\n";
    const GLuint program = gl.glCreateProgram();
    const char* texts[2] = {vertexText.c_str(), fragmentText};
    for (int k = 0; k < 2; ++k)
    {
        const GLuint shader = gl.glCreateShader(k == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        gl.glShaderSource(shader, 1, &texts[k], nullptr);
        gl.glCompileShader(shader);
        gl.glAttachShader(program, shader);
        gl.glDeleteShader(shader);
    }
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenRenderbuffers(2, buffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    gl.glDrawBuffers(1, &colour);
    if (linked && gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        gl.glUseProgram(program);
        const GLint viewProjection = gl.glGetUniformLocation(program, "viewProjection");
        const GLint world = gl.glGetUniformLocation(program, "world");
        gl.glViewport(0, 0, width, height);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClearDepthf(1.0f);
        gl.glDepthMask(GL_TRUE);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glEnable(GL_CULL_FACE);
        gl.glEnable(GL_BLEND);
        gl.glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
        gl.glBlendEquation(GL_FUNC_ADD);
        for (const BareCountedView& view : views)
        {
            gl.glViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3]);
            gl.glUniformMatrix4fv(viewProjection, 1, GL_FALSE, view.viewProjection);
            for (const BareDraw& draw : draws)
            {
                gl.glBindVertexArray(draw.casterModel->vao);
                gl.glUniformMatrix4fv(world, 1, GL_FALSE, draw.world.GetPtr());
                gl.glDrawElements(GL_TRIANGLES, draw.casterModel->indexCount, GL_UNSIGNED_INT, nullptr);
            }
        }
        gl.glDisable(GL_BLEND);
        std::vector<uint8_t> counts(size_t(width) * size_t(height) * 4);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, counts.data());
        for (size_t i = 0; i < counts.size(); i += 4)
        {
            fragments += counts[i];
            pixels += counts[i] != 0 ? 1.0 : 0.0;
        }
    }
    gl.glBindVertexArray(0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, deviceTarget);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteRenderbuffers(2, buffers);
    gl.glDeleteProgram(program);
}

void BareBattleFrame(benchmark::State& state)
{
    RenderBench& b = *s_RenderBench;
    if (!b.ok)
    {
        state.SkipWithError("the battle scene could not be made");
        return;
    }
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    GLEntryPointsGLES& gl = device.GetApi().gl;
    // One frame through the camera makes the programs and leaves the target in place; the sun's
    // command buffer catches each cascade's matrices as its caster draws end.
    s_BareGetUniformfv = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(dlsym(RTLD_DEFAULT, "glGetUniformfv"));
    s_BareCaptureGL = &gl;
    s_BareCascades.clear();
    s_BareCascadesWanted = true;
    Light& sun = *b.sun->QueryComponent<Light>();
    RenderingCommandBuffer* capture = RenderingCommandBuffer::Create(kMemRenderer, "Cascade capture");
    capture->IssuePluginEvent(&CaptureBareCascade, 0);
    sun.AddCommandBuffer(kLightEventAfterShadowMapPass, capture, ~0u);
    device.BeginFrame();
    b.scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
    device.EndFrame();
    s_BareCascadesWanted = false;
    sun.RemoveCommandBuffer(kLightEventAfterShadowMapPass, capture);
    capture->Release();
    // The programs that frame made: the lit pass's with the screen-space mask, the caster's, the
    // collector's.
    const int directional = GetGlobalKeywordMap().Find("DIRECTIONAL");
    const int screenShadows = GetGlobalKeywordMap().Find("SHADOWS_SCREEN");
    const int cubeShadows = GetGlobalKeywordMap().Find("SHADOWS_CUBE");
    ShaderKeywordSet sunShadowed;
    sunShadowed.Enable(directional);
    sunShadowed.Enable(screenShadows);
    ShaderPass* litPass = b.shaders[0]->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    ShaderPass* casterPass = FindBarePass(*b.shaders[0], "SHADOWCASTER");
    ShaderPass* collectorPass = FindBarePass(*b.shaders[3], "SOFT");
    const GLuint program =
        MadeBareProgram(*litPass, [&](const ShaderKeywordSet& keys) { return keys == sunShadowed; });
    const GLuint casterProgram = casterPass == nullptr ? 0 : MadeBareProgram(*casterPass, [&](const ShaderKeywordSet& keys) {
        return !keys.IsEnabled(cubeShadows);
    });
    const GLuint collectorProgram =
        collectorPass == nullptr ? 0 : MadeBareProgram(*collectorPass, [](const ShaderKeywordSet&) { return true; });
    const char* missing = program == 0                      ? "the shadowed lit program was not made"
                          : casterProgram == 0              ? "the caster program was not made"
                          : collectorProgram == 0           ? "the collector program was not made"
                          : s_BareGetUniformfv == nullptr   ? "glGetUniformfv was not found"
                          : s_BareCascades.empty()          ? "no cascade was drawn"
                                                            : nullptr;
    if (missing != nullptr)
    {
        state.SkipWithError(missing);
        return;
    }
    // The map's size, as the engine gave it to the collector.
    float mapTexel[4] = {0, 0, 0, 0};
    s_BareGetUniformfv(collectorProgram, gl.glGetUniformLocation(collectorProgram, "_ShadowMapTexture_TexelSize"), mapTexel);
    GLint deviceTarget = 0;
    const GLint attributes[3] = {gl.glGetAttribLocation(program, "in_POSITION0"),
                                 gl.glGetAttribLocation(program, "in_NORMAL0"),
                                 gl.glGetAttribLocation(program, "in_TEXCOORD0")};
    std::map<const Mesh*, BareModelGL> models;
    for (const auto& [name, mesh] : b.meshes)
        models[mesh] = UploadBareModel(gl, *mesh, attributes);
    // The caster program reads positions and normals at its own places.
    const GLint casterAttributes[3] = {gl.glGetAttribLocation(casterProgram, "in_POSITION0"),
                                       gl.glGetAttribLocation(casterProgram, "in_NORMAL0"), -1};
    std::map<const Mesh*, BareModelGL> casterModels;
    for (const auto& [name, mesh] : b.meshes)
        casterModels[mesh] = UploadBareModel(gl, *mesh, casterAttributes);
    // The collector's full-screen quad as the engine draws it (its corners, screen positions and,
    // unused by an orthographic camera, whose pixels go through the inverse projection, rays),
    // through the full-screen matrix the engine left in the program, as two triangles from the
    // first corner.
    const float quad[4][8] = {{0, 0, 0.1f, 0, 0, 0, 0, -1}, {1, 0, 0.1f, 1, 0, 0, 0, -1}, {1, 1, 0.1f, 1, 1, 0, 0, -1},
                              {0, 1, 0.1f, 0, 1, 0, 0, -1}};
    GLuint quadVao = 0, quadVbo = 0;
    gl.glGenVertexArrays(1, &quadVao);
    gl.glBindVertexArray(quadVao);
    gl.glGenBuffers(1, &quadVbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    {
        const char* names[3] = {"in_POSITION0", "in_TEXCOORD0", "in_TEXCOORD1"};
        const GLint sizes[3] = {3, 2, 3};
        const size_t offsets[3] = {0, 12, 20};
        for (int a = 0; a < 3; ++a)
        {
            const GLint location = gl.glGetAttribLocation(collectorProgram, names[a]);
            if (location < 0)
                continue;
            gl.glEnableVertexAttribArray(GLuint(location));
            gl.glVertexAttribPointer(GLuint(location), sizes[a], GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(offsets[a]));
        }
    }
    gl.glBindVertexArray(0);
    // The map, the camera's depth texture and the mask, in the engine's formats (16 bits of depth
    // for the map, 24 for the camera's).
    BareTarget shadowMap = MakeBareTarget(gl, int(mapTexel[2]), int(mapTexel[3]), 16);
    BareTarget cameraDepth = MakeBareTarget(gl, kBattleWidth, kBattleHeight, 24);
    BareTarget mask = MakeBareTarget(gl, kBattleWidth, kBattleHeight, 0);
    // The field samples the engine's own GL texture of the ground picture, the rest a white texel.
    const TextureRecordGLES* groundRecord = TextureIdMapGLES::Get(BattleGroundTextureIDBench(b.ground));
    if (groundRecord == nullptr)
    {
        state.SkipWithError("the ground texture was not uploaded");
        return;
    }
    GLuint whiteTexture = 0;
    gl.glGenTextures(1, &whiteTexture);
    std::vector<BareDraw> draws;
    for (GameObject* go : b.scene.objects)
    {
        const Mesh* mesh = go->QueryComponent<MeshFilter>()->GetSharedMesh();
        draws.push_back({&models[mesh], &casterModels[mesh], go->QueryComponent<Transform>()->GetLocalToWorldMatrix(),
                         BattleMaterialColor(mesh->GetName()),
                         mesh == b.meshes["Field"] ? groundRecord->texture : whiteTexture});
    }
    // The field under everything goes last, as the engine's front-to-back order draws it, so that
    // the depth test spares its pixels under the models.
    std::stable_partition(draws.begin(), draws.end(), [&](const BareDraw& draw) { return draw.model != &models[b.meshes["Field"]]; });
    // The camera's projection as the device makes it its own (GL depth range, the back buffer not
    // flipped), times its view.
    Matrix4x4f projection = b.scene.camera->GetProjectionMatrix();
    device.CalculateDeviceProjectionMatrix(projection, true, false);
    const Matrix4x4f viewProjection = projection * b.scene.camera->GetWorldToCameraMatrix();
    // The albedo: one white texel, as the material's default texture.
    const uint8_t whiteTexel[4] = {255, 255, 255, 255};
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, whiteTexture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whiteTexel);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The sun: the direction towards it and its colour.
    const Vector3f towardsSun =
        -b.sun->QueryComponent<Transform>()->GetLocalToWorldMatrix().MultiplyVector3(Vector3f(0, 0, 1));
    const float sunPosition[4] = {towardsSun.x, towardsSun.y, towardsSun.z, 0.0f};
    const float textureST[4] = {1, 1, 0, 0};
    // The engine's programs as its frame left them, given back at the end; the ambient light is
    // the engine's (the scene's ambient probe as the device set it).
    ProgramUniforms engineUniforms[3];
    engineUniforms[0].Take(gl, s_BareGetUniformfv, program);
    engineUniforms[1].Take(gl, s_BareGetUniformfv, casterProgram);
    engineUniforms[2].Take(gl, s_BareGetUniformfv, collectorProgram);
    float ambient[3][4] = {};
    const char* ambientNames[3] = {"tevra_SHAr", "tevra_SHAg", "tevra_SHAb"};
    for (int k = 0; k < 3; ++k)
    {
        if (!engineUniforms[0].Find(gl, ambientNames[k], ambient[k]))
        {
            state.SkipWithError("the lit program has no ambient probe values");
            return;
        }
    }
    // So is the sun's colour: the engine scales the light's colour by its intensity and converts
    // it to the colour space it lights in.
    float sunColor[4] = {};
    if (!engineUniforms[0].Find(gl, "_LightColor0", sunColor))
    {
        state.SkipWithError("the lit program has no light colour");
        return;
    }
    gl.glUseProgram(program);
    gl.glUniformMatrix4fv(gl.glGetUniformLocation(program, "tevra_MatrixVP"), 1, GL_FALSE, viewProjection.GetPtr());
    gl.glUniform4fv(gl.glGetUniformLocation(program, "_MainTex_ST"), 1, textureST);
    gl.glUniform4fv(gl.glGetUniformLocation(program, "_WorldSpaceLightPos0"), 1, sunPosition);
    gl.glUniform4fv(gl.glGetUniformLocation(program, "_LightColor0"), 1, sunColor);
    for (int k = 0; k < 3; ++k)
        gl.glUniform4fv(gl.glGetUniformLocation(program, ambientNames[k]), 1, ambient[k]);
    // Each sampler its own unit (two types on one unit fail the draw); the content's materials
    // reflect no probe, so their variant has no probe samplers.
    gl.glUniform1i(gl.glGetUniformLocation(program, "_MainTex"), 0);
    int64_t runs = 0;
    const GLint world = gl.glGetUniformLocation(program, "tevra_ObjectToWorld");
    const GLint color = gl.glGetUniformLocation(program, "_Color");
    // The lit pass reads the mask from its own unit; the collector the two depth textures from
    // theirs (the engine's are given back at the end with its other values).
    const GLint litMask = gl.glGetUniformLocation(program, "_ShadowMapTexture");
    const GLint collectorDepth = gl.glGetUniformLocation(collectorProgram, "_CameraDepthTexture");
    const GLint collectorMap = gl.glGetUniformLocation(collectorProgram, "_ShadowMapTexture");
    gl.glUniform1i(litMask, 3);
    gl.glUseProgram(collectorProgram);
    gl.glUniform1i(collectorDepth, 4);
    gl.glUniform1i(collectorMap, 5);
    // The caster: the sun's direction for the normal bias.
    gl.glUseProgram(casterProgram);
    gl.glUniform4fv(gl.glGetUniformLocation(casterProgram, "_WorldSpaceLightPos0"), 1, sunPosition);
    const GLint casterViewProjection = gl.glGetUniformLocation(casterProgram, "tevra_MatrixVP");
    const GLint casterBias = gl.glGetUniformLocation(casterProgram, "tevra_LightShadowBias");
    const GLint casterWorld = gl.glGetUniformLocation(casterProgram, "tevra_ObjectToWorld");
    const float noBias[4] = {0, 0, 0, 0};
    gl.glActiveTexture(GL_TEXTURE3);
    gl.glBindTexture(GL_TEXTURE_2D, mask.texture);
    gl.glActiveTexture(GL_TEXTURE4);
    gl.glBindTexture(GL_TEXTURE_2D, cameraDepth.texture);
    gl.glActiveTexture(GL_TEXTURE5);
    gl.glBindTexture(GL_TEXTURE_2D, shadowMap.texture);
    gl.glActiveTexture(GL_TEXTURE0);
    // The bare draws end in the device's target, bound by a frame of the device left open.
    const ColorRGBAf background(0.1f, 0.1f, 0.2f, 1.0f);
    device.BeginFrame();
    device.Clear(kGfxClearAll, &background, 1.0f, 0);
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &deviceTarget);
    bool drawable = shadowMap.framebuffer != 0 && cameraDepth.framebuffer != 0 && mask.framebuffer != 0;
    if (!drawable)
        state.SkipWithError("the bare shadow targets could not be made");
    else if (const GLuint target = GLuint(deviceTarget);
             target == shadowMap.framebuffer || target == cameraDepth.framebuffer || target == mask.framebuffer)
    {
        state.SkipWithError("the device's target is one of the bare renderer's own framebuffers");
        drawable = false;
    }
    gl.glDepthFunc(GL_LEQUAL);
    gl.glDisable(GL_BLEND);
    // The casters and the lit pass cull back faces, as the engine draws them; its models' front
    // faces wind clockwise on screen (the device turns the winding only for a flipped target).
    gl.glFrontFace(GL_CW);
    gl.glCullFace(GL_BACK);
    gl.glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    gl.glClearDepthf(1.0f);
    gl.glPolygonOffset(1.0f, 1.0f);
    // Every object with the caster program into the bound depth target.
    const auto drawCasters = [&]() {
        const BareModelGL* bound = nullptr;
        for (const BareDraw& draw : draws)
        {
            if (draw.casterModel != bound)
            {
                gl.glBindVertexArray(draw.casterModel->vao);
                bound = draw.casterModel;
            }
            gl.glUniformMatrix4fv(casterWorld, 1, GL_FALSE, draw.world.GetPtr());
            gl.glDrawElements(GL_TRIANGLES, draw.casterModel->indexCount, GL_UNSIGNED_INT, nullptr);
        }
    };
    // Every object lit, its model and albedo bound only when they change.
    const auto drawLit = [&]() {
        const BareModelGL* bound = nullptr;
        GLuint boundTexture = 0;
        for (const BareDraw& draw : draws)
        {
            if (draw.model != bound)
            {
                gl.glBindVertexArray(draw.model->vao);
                bound = draw.model;
            }
            if (draw.texture != boundTexture)
            {
                gl.glBindTexture(GL_TEXTURE_2D, draw.texture);
                boundTexture = draw.texture;
            }
            gl.glUniform4fv(color, 1, draw.color.GetPtr());
            gl.glUniformMatrix4fv(world, 1, GL_FALSE, draw.world.GetPtr());
            gl.glDrawElements(GL_TRIANGLES, draw.model->indexCount, GL_UNSIGNED_INT, nullptr);
        }
    };
    double seconds = 0.0;
    for (auto _ : state)
    {
        if (!drawable)
            break;
        s_PassSplit.Start(gl);
        const auto begin = std::chrono::steady_clock::now();
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_TRUE);
        gl.glEnable(GL_CULL_FACE);
        // The sun's map, cascade by cascade, its depths offset by one unit and one slope as the
        // engine draws its maps.
        gl.glUseProgram(casterProgram);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.framebuffer);
        gl.glViewport(0, 0, GLsizei(mapTexel[2]), GLsizei(mapTexel[3]));
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_POLYGON_OFFSET_FILL);
        for (const BareCascade& cascade : s_BareCascades)
        {
            gl.glViewport(cascade.viewport[0], cascade.viewport[1], cascade.viewport[2], cascade.viewport[3]);
            gl.glUniformMatrix4fv(casterViewProjection, 1, GL_FALSE, cascade.viewProjection);
            gl.glUniform4fv(casterBias, 1, cascade.bias);
            drawCasters();
        }
        gl.glDisable(GL_POLYGON_OFFSET_FILL);
        s_PassSplit.End("shadowmap");
        // The camera's depth texture.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, cameraDepth.framebuffer);
        gl.glViewport(0, 0, kBattleWidth, kBattleHeight);
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        gl.glUniformMatrix4fv(casterViewProjection, 1, GL_FALSE, viewProjection.GetPtr());
        gl.glUniform4fv(casterBias, 1, noBias);
        drawCasters();
        s_PassSplit.End("depth");
        // The mask.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, mask.framebuffer);
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_FALSE);
        gl.glDisable(GL_CULL_FACE);
        gl.glUseProgram(collectorProgram);
        gl.glBindVertexArray(quadVao);
        gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        s_PassSplit.End("mask");
        // The lit pass over the mask.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(deviceTarget));
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_TRUE);
        gl.glEnable(GL_CULL_FACE);
        gl.glUseProgram(program);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawLit();
        s_PassSplit.End("lit");
        // The split also draws the lit pass again over its finished depth, which leaves each
        // pixel only its front surface to shade: the lit pass without overdraw.
        if (s_PassSplit.on)
        {
            drawLit();
            s_PassSplit.End("lit_again");
        }
        gl.glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    b.bareSeconds = runs > 0 ? seconds / double(runs) : 0.0;
    if (s_PassSplit.on)
    {
        s_PassSplit.Report(state, runs);
        // The fragments of the map's cascades and of the camera's passes (the depth texture and
        // the lit pass draw the same objects under the same depth test); the collector's quad
        // shades every pixel of the view once.
        std::vector<BareCountedView> cascades;
        for (const BareCascade& cascade : s_BareCascades)
            cascades.push_back({cascade.viewProjection,
                                {cascade.viewport[0], cascade.viewport[1], cascade.viewport[2], cascade.viewport[3]}});
        double fragments = 0, pixels = 0;
        CountBareFragments(gl, casterAttributes[0], GLuint(deviceTarget), int(mapTexel[2]), int(mapTexel[3]), cascades,
                           draws, fragments, pixels);
        state.counters["fragments_shadowmap"] = fragments;
        state.counters["texels_shadowmap"] = pixels;
        CountBareFragments(gl, casterAttributes[0], GLuint(deviceTarget), kBattleWidth, kBattleHeight,
                           {{viewProjection.GetPtr(), {0, 0, kBattleWidth, kBattleHeight}}}, draws, fragments, pixels);
        state.counters["fragments_camera"] = fragments;
        state.counters["pixels_camera"] = pixels;
        state.counters["fragments_mask"] = double(kBattleWidth) * kBattleHeight;
    }
    // Every object into each cascade and the depth texture (the peer culls no caster), the mask's
    // quad and every object lit.
    state.counters["draws"] = double(draws.size() * (s_BareCascades.size() + 2) + 1);
    BattleCoverage coverage = CoveredPixels(gl, GLuint(deviceTarget));
    state.counters["covered"] = coverage.covered;
    state.counters["brightness"] = coverage.brightness;
    if (runs > 0)
    {
        size_t differing = 0;
        if (const std::string disagreement = BattlePicturesDisagree(coverage.pixels, b.enginePicture, differing);
            !disagreement.empty())
            state.SkipWithError(disagreement.c_str());
        state.counters["differing"] = double(differing);
        b.barePicture = std::move(coverage.pixels);
    }
    device.EndFrame();
    gl.glBindVertexArray(0);
    for (const ProgramUniforms& uniforms : engineUniforms)
        uniforms.Give(gl);
    gl.glDeleteTextures(1, &whiteTexture);
    for (auto* set : {&models, &casterModels})
    {
        for (auto& [mesh, model] : *set)
        {
            gl.glDeleteBuffers(1, &model.vbo);
            gl.glDeleteBuffers(1, &model.ibo);
            gl.glDeleteVertexArrays(1, &model.vao);
        }
    }
    gl.glDeleteBuffers(1, &quadVbo);
    gl.glDeleteVertexArrays(1, &quadVao);
    for (BareTarget* target : {&shadowMap, &cameraDepth, &mask})
        FreeBareTarget(gl, *target);
    // GL state changed behind the device.
    device.InvalidateContextState(kCurrentContextGLES);
    device.InvalidateState();
}

void BattleFrame(benchmark::State& state)
{
    RenderBench& b = *s_RenderBench;
    if (!b.ok)
    {
        state.SkipWithError("the battle scene could not be made");
        return;
    }
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    GLEntryPointsGLES& gl = device.GetApi().gl;
    double seconds = 0.0;
    int64_t runs = 0;
    // The split's ends of passes, as command buffers of the camera's and the sun's events.
    Light& sun = *b.sun->QueryComponent<Light>();
    std::vector<RenderingCommandBuffer*> passEnds;
    for (int i = 0; s_PassSplit.on && i < int(std::size(kBattlePassEvents)); ++i)
    {
        RenderingCommandBuffer* end = RenderingCommandBuffer::Create(kMemRenderer, "Pass split");
        end->IssuePluginEvent(&EndBattlePassAtEvent, i);
        if (kBattlePassEvents[i].light)
            sun.AddCommandBuffer(kBattlePassEvents[i].event, end, ~0u);
        else
            b.scene.camera->AddCommandBuffer(kBattlePassEvents[i].event, end);
        passEnds.push_back(end);
    }
    for (auto _ : state)
    {
        s_PassSplit.Start(gl);
        const auto begin = std::chrono::steady_clock::now();
        device.BeginFrame();
        b.scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
        device.EndFrame();
        gl.glFinish();
        s_PassSplit.End("after_lit");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    for (size_t i = 0; i < passEnds.size(); ++i)
    {
        if (kBattlePassEvents[i].light)
            sun.RemoveCommandBuffer(kBattlePassEvents[i].event, passEnds[i]);
        else
            b.scene.camera->RemoveCommandBuffer(kBattlePassEvents[i].event, passEnds[i]);
        passEnds[i]->Release();
    }
    s_PassSplit.Report(state, runs);
    // The draw calls and covered pixels of one more frame: every object is in view.
    const uint32_t before = device.GetFrameStats().draws.drawCalls;
    device.BeginFrame();
    b.scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
    state.counters["draws"] = double(device.GetFrameStats().draws.drawCalls - before);
    BattleCoverage coverage = CoveredPixels(device);
    state.counters["covered"] = coverage.covered;
    state.counters["brightness"] = coverage.brightness;
    device.EndFrame();
    size_t differing = 0;
    if (const std::string disagreement = BattlePicturesDisagree(coverage.pixels, b.barePicture, differing);
        !disagreement.empty())
        state.SkipWithError(disagreement.c_str());
    state.counters["differing"] = double(differing);
    b.enginePicture = std::move(coverage.pixels);
    // A split run's times are no pair's.
    if (runs > 0 && b.bareSeconds > 0.0 && !s_PassSplit.on)
        state.counters["vs_bare"] = seconds / double(runs) / b.bareSeconds;
}

// The run command's match for that many frames, on a home folder made anew (the bots remember
// the last matches' strategies in the stored preferences).
ChildRun RunDrawnMatch(const SampleBundleFolder& bundle, int frames)
{
    const std::string home = bundle.folder + "/home-" + std::to_string(frames);
    std::error_code failed;
    std::filesystem::remove_all(home, failed);
    if (failed || !std::filesystem::create_directory(home, failed))
        return {0.0, "could not make the home folder " + home + ": " + failed.message()};
    ChildRun run = RunChild({TEVRA_PLAYER_PATH, "--shell-bundle", bundle.folder + "/bundle", "--shell-scene", "BotMatch",
                             "--shell-home", home, "--shell-virtual-clock", "--shell-frames", std::to_string(frames),
                             "--shell-graphics", "opengles", "--shell-screen", "568x320@2", "-stackTraceLogType", "None"});
    std::filesystem::remove_all(home, failed);
    if (!run.error.empty())
        run.error = "TevraPlayer " + run.error;
    return run;
}

void DrawnMatch300Frames(benchmark::State& state)
{
    const SampleBundleFolder& bundle = WrittenSampleBundle();
    if (!bundle.error.empty())
    {
        state.SkipWithError(bundle.error.c_str());
        return;
    }
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const ChildRun opening = RunDrawnMatch(bundle, 60);
        const ChildRun longer = opening.error.empty() ? RunDrawnMatch(bundle, 360) : ChildRun{};
        const std::string& error = !opening.error.empty() ? opening.error : longer.error;
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        if (longer.seconds <= opening.seconds)
        {
            state.SkipWithError("the 360-frame run took no longer than the 60-frame run: no figure");
            break;
        }
        const double perFrame = (longer.seconds - opening.seconds) / 300.0;
        state.SetIterationTime(perFrame);
        seconds += perFrame;
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["ms_per_frame"] = seconds / double(runs) * 1000.0;
    if (s_RenderBench != nullptr && s_RenderBench->bareSeconds > 0.0)
        state.counters["static_frames"] = seconds / double(runs) / s_RenderBench->bareSeconds;
}
} // namespace

// The peer runs first, so that the engine run can report its ratio to it.
// Timed by the wall clock: with llvmpipe's own threads the calling thread mostly waits, and its
// processor time would stretch the run to hundreds of frames.
BENCHMARK(BareBattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(DrawnMatch300Frames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    osk::StartCollector();
    s_PassSplit.on = getenv("TEVRA_BATTLE_PASSES") != nullptr;
    return RunRuntimeBenchmarks(argc, argv, StartRenderBench, StopRenderBench);
}
