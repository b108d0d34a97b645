// The render loops' cost.
// - ItemsBuiltAndSorted: 10,000 render nodes of 50 materials at seeded random places become render
//   loop items and sorted forward pass entries (BuildRenderLoopItems, BuildForwardPassEntries,
//   SortForwardPassEntries, front to back); the peer, StdSortOfTheKeys, is std::sort of one 64-bit
//   key per entry made of the same fields (queue, coarse distance, material and mesh, index). The
//   aim is at most 1.2 times the peer ("vs_std_sort").
// - FrameOf1000Boxes: a camera's whole render (cull, nodes, items, sort, draws) of 1,000 boxes in
//   the content's coloured shader on Mesa's OpenGL ES device, 64 x 64; the peer, BareGLDraws, makes
//   the same 1,000 draws with bare GL calls (the same program and values bound once, one
//   glUniformMatrix4fv and glDrawElements per box) into the same target with the camera's
//   view-projection and the depth and culling state the engine's frame leaves. Both clear to the
//   same colour and end with glFinish. Both report the pixels their frame covers ("covered_px"), and
//   the peer those differing from the engine's frame ("differing_px", 0 when they draw alike). The
//   aim is at most 1.2 times the peer ("vs_bare").
// - GLCallsOfTheBoxFrames: not timed. The GL calls of one engine frame and one bare frame, counted
//   by kind through the GL call recorder and printed as one table, so that what the engine issues
//   beyond the bare calls can be read call by call ("engine_calls", "bare_calls").
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkSampleBundle.h"
#include "Benchmarks/DirectGLESBenchmarkDevice.h"
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
constexpr int kItemNodes = 10000;
constexpr int kItemMaterials = 50;
constexpr int kBoxes = 1000;
constexpr int kTargetSize = 64;
const ColorRGBAf kRenderLoopBenchBackground(0.1f, 0.1f, 0.2f, 1.0f);

class RenderLoopBenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kTargetSize; }
    int GetHeight() const override { return kTargetSize; }
};

struct RenderLoopBench
{
    std::string coloredText;
    GfxDevice* device = nullptr;
    RenderLoopBenchScreen screen;
    // The sort scene.
    RenderNodeQueue* queue = nullptr;
    RenderLoopContext* context = nullptr;
    std::vector<SharedMaterialData*> materials;
    std::vector<RenderNodeMaterialEntry> entries;
    double stdSortSeconds = 0.0;
    // The frame scene.
    ForwardLoopSceneGLES scene;
    double bareSeconds = 0.0;
    bool ok = false;
};
RenderLoopBench* s_RenderLoopBench = nullptr;

void BuildSortScene(RenderLoopBench& b)
{
    b.queue = TEVRA_NEW(RenderNodeQueue, kMemRenderer)(kMemRenderer);
    b.context = TEVRA_NEW(RenderLoopContext, kMemTempJobAlloc)(kMemTempJobAlloc);
    b.context->nodeQueue = b.queue;
    b.context->worldToCamera.SetIdentity();
    b.context->transparencySortMode = kTransparencySortPerspective;
    for (int i = 0; i < kItemMaterials; ++i)
    {
        SharedMaterialData* material = TEVRA_NEW(SharedMaterialData, kMemShader)(kMemShader);
        material->shader = i % 2 == 0 ? b.scene.opaqueShader : b.scene.transparentShader;
        material->materialID = 1000 + i;
        b.materials.push_back(material);
    }
    std::mt19937 random(20261229u);
    std::uniform_real_distribution<float> place(-50.0f, 50.0f);
    b.entries.resize(kItemNodes);
    b.queue->GetNodeArray().resize_initialized(kItemNodes, RenderNode{});
    for (int i = 0; i < kItemNodes; ++i)
    {
        SharedMaterialData* material = b.materials[size_t(random() % kItemMaterials)];
        material->AddRef();
        b.entries[size_t(i)] = RenderNodeMaterialEntry{material, -1};
        RenderNode& node = b.queue->GetNode(uint32_t(i));
        const Vector3f position(place(random), place(random), place(random) - 60.0f);
        node.transformInfo.worldMatrix.SetTranslate(position);
        node.transformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.rendererData.lightmapIndex = 0xFFFF;
        node.rendererData.lightmapIndexDynamic = 0xFFFF;
        node.rendererData.sortingGroupData = 0xFFFFFFFFu;
        node.materialCount = 1;
        node.materials = &b.entries[size_t(i)];
        node.meshWord = int32_t(random() % 20);
    }
}

bool StartRenderLoopBench()
{
    if (!StartBenchmarkObjectModel())
        return false;
    s_RenderLoopBench = new RenderLoopBench();
    RenderLoopBench& b = *s_RenderLoopBench;
    if (!FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, b.coloredText))
        return false;
    // The built-in resources the player reads from its bundle (among them what a shader that
    // cannot draw falls back to).
    if (!UseSampleBundleBuiltinResources("RenderLoopBenchmarks"))
        return false;
    b.device = StartDirectGLESBenchmarkDevice(kTargetSize, kTargetSize);
    if (b.device == nullptr)
        return false;
    // The graphics half of the engine's start-up, as the player runs it once its device exists
    // (the built-in textures a material's unset texture properties draw with, among others).
    if (!InitializeEngineGraphics())
        return false;
    SetScreenManager(&b.screen);
    if (!b.scene.Create(b.coloredText))
        return false;
    // The camera clears to the background colour the bare draws clear to.
    b.scene.camera->SetClearFlags(2);
    b.scene.camera->SetBackgroundColor(kRenderLoopBenchBackground);
    BuildSortScene(b);
    // Ten rows of a hundred small boxes in front of the camera.
    for (int i = 0; i < kBoxes; ++i)
        b.scene.AddBox(Vector3f(-2.5f + 0.05f * float(i % 100), -1.5f + 0.3f * float(i / 100), 2.0f + 0.001f * float(i)), 0.04f);
    GetRendererUpdateManager().UpdateAll(GetRendererScene());
    b.ok = true;
    return true;
}

void StopRenderLoopBench()
{
    if (s_RenderLoopBench == nullptr)
        return;
    RenderLoopBench& b = *s_RenderLoopBench;
    if (b.context != nullptr)
        b.context->Release();
    if (b.queue != nullptr)
    {
        b.queue->Clear(false);
        TEVRA_DELETE(b.queue, kMemRenderer);
    }
    for (SharedMaterialData* material : b.materials)
        material->Release();
    if (b.scene.camera != nullptr)
        b.scene.Release();
    SetScreenManager(nullptr);
    if (b.device != nullptr)
        DestroyGfxDevice();
    delete s_RenderLoopBench;
    s_RenderLoopBench = nullptr;
    StopBenchmarkObjectModel();
}

uint64_t EntryKey(const RenderLoopItem& item, uint32_t index)
{
    uint32_t distance;
    std::memcpy(&distance, &item.sortDistance, sizeof(distance));
    return (uint64_t(uint16_t(item.renderQueue)) << 48) | (uint64_t(distance >> 24) << 40) |
           (uint64_t(item.materialMeshKey >> 12) << 20) | uint64_t(index & 0xFFFFFu);
}

void StdSortOfTheKeys(benchmark::State& state)
{
    RenderLoopBench& b = *s_RenderLoopBench;
    if (!b.ok)
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    BuildRenderLoopItems(*b.context, nullptr, 0);
    std::vector<RenderLoopItem> items(b.context->opaqueItems.begin(), b.context->opaqueItems.end());
    items.insert(items.end(), b.context->transparentItems.begin(), b.context->transparentItems.end());
    std::vector<uint64_t> keys(items.size());
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        for (size_t i = 0; i < items.size(); ++i)
            keys[i] = EntryKey(items[i], uint32_t(i));
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    b.stdSortSeconds = runs > 0 ? seconds / double(runs) : 0.0;
}

void ItemsBuiltAndSorted(benchmark::State& state)
{
    RenderLoopBench& b = *s_RenderLoopBench;
    if (!b.ok)
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    double seconds = 0.0;
    int64_t runs = 0;
    size_t entries = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        BuildRenderLoopItems(*b.context, nullptr, 0);
        for (int list = 0; list < 2; ++list)
        {
            ForwardShaderRenderLoop loop(*b.context);
            const dynamic_array<RenderLoopItem>& items = list == 0 ? b.context->opaqueItems : b.context->transparentItems;
            loop.items.assign(items.begin(), items.end());
            BuildForwardPassEntries(loop);
            SortForwardPassEntries(loop, list == 0, true);
            entries += loop.entries.size();
            benchmark::DoNotOptimize(loop.entries.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    state.counters["entries"] = runs > 0 ? double(entries) / double(runs) : 0.0;
    if (runs > 0 && b.stdSortSeconds > 0.0)
        state.counters["vs_std_sort"] = seconds / double(runs) / b.stdSortSeconds;
}

// The box's corners and colours interleaved, and its indices, as the bare draws bind them.
struct BareBoxGL
{
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// The frame's colour, bottom row first, read from the target in place.
std::vector<uint8_t> ReadBenchFramePixels(GfxDeviceGLES& device)
{
    std::vector<uint8_t> pixels(size_t(kTargetSize) * kTargetSize * 4);
    if (!device.ReadPixelsRect(0, 0, kTargetSize, kTargetSize, pixels.data()))
        pixels.clear();
    return pixels;
}

// Pixels of a frame unlike the background (the boxes' coverage), and pixels where two frames
// differ by more than one step in a channel.
int CountBenchCoveredPixels(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& background)
{
    int covered = 0;
    for (size_t i = 0; i + 3 < pixels.size() && i + 3 < background.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(pixels[i + c]) - int(background[i + c])) > 1)
            {
                ++covered;
                break;
            }
    return covered;
}

// The engine's frame made with bare GL calls: the engine's own program, the box in a vertex array
// of its own, the GL state the engine's frame leaves (target, viewport, depth and culling) and
// the 1,000 boxes' world matrices.
struct BareBoxFrame
{
    GLEntryPointsGLES* gl = nullptr;
    BareBoxGL box;
    GLuint program = 0;
    GLint framebuffer = 0, viewport[4] = {}, depthFunc = GL_LEQUAL, cullMode = GL_BACK, frontFace = GL_CCW;
    bool depthTest = true, cull = false;
    GLint world = -1;
    Matrix4x4f viewProjection;
    std::vector<Matrix4x4f> worlds;
    // The cleared target and the engine's frame, which the bare frame must match.
    std::vector<uint8_t> cleared, enginePixels;
};

bool MakeBareBoxFrame(RenderLoopBench& b, GfxDeviceGLES& device, BareBoxFrame& bare)
{
    GLEntryPointsGLES& gl = device.GetApi().gl;
    bare.gl = &gl;
    // One engine frame makes the program and the target and shows the state the bare draws use.
    device.BeginFrame();
    device.Clear(kGfxClearAll, &kRenderLoopBenchBackground, 1.0f, 0);
    bare.cleared = ReadBenchFramePixels(device);
    b.scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
    bare.enginePixels = ReadBenchFramePixels(device);
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bare.framebuffer);
    gl.glGetIntegerv(GL_VIEWPORT, bare.viewport);
    gl.glGetIntegerv(GL_DEPTH_FUNC, &bare.depthFunc);
    gl.glGetIntegerv(GL_CULL_FACE_MODE, &bare.cullMode);
    gl.glGetIntegerv(GL_FRONT_FACE, &bare.frontFace);
    bare.depthTest = gl.glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    bare.cull = gl.glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    device.EndFrame();
    ShaderPass& pass = *b.scene.opaqueShader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    const GpuProgram* gpu = pass.m_State.GetProgram(kShaderStageVertex)->GetVariant(0).program;
    if (gpu == nullptr || bare.cleared.empty() || bare.enginePixels.empty())
        return false;
    bare.program = static_cast<const GlslGpuProgramGLES*>(gpu)->GetGLProgram();
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    {
        const Mesh& mesh = *b.scene.box;
        const int count = int(mesh.GetVertexCount());
        std::vector<Vector3f> positions(static_cast<size_t>(count));
        std::vector<ColorRGBAf> colors(static_cast<size_t>(count));
        mesh.GetVertices(positions.data());
        mesh.GetColors(colors.data());
        for (int i = 0; i < count; ++i)
        {
            const float v[7] = {positions[size_t(i)].x, positions[size_t(i)].y, positions[size_t(i)].z, colors[size_t(i)].r,
                                colors[size_t(i)].g, colors[size_t(i)].b, colors[size_t(i)].a};
            vertices.insert(vertices.end(), v, v + 7);
        }
        dynamic_array<uint32_t> wide(kMemTempAlloc);
        mesh.GetTriangles(wide, 0, false);
        for (uint32_t index : wide)
            indices.push_back(uint16_t(index));
    }
    BareBoxGL& box = bare.box;
    gl.glGenVertexArrays(1, &box.vao);
    gl.glBindVertexArray(box.vao);
    gl.glGenBuffers(1, &box.vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, box.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    gl.glGenBuffers(1, &box.ibo);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, box.ibo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    box.indexCount = GLsizei(indices.size());
    const GLint position = gl.glGetAttribLocation(bare.program, "in_POSITION0");
    const GLint color = gl.glGetAttribLocation(bare.program, "in_COLOR0");
    if (position >= 0)
    {
        gl.glEnableVertexAttribArray(GLuint(position));
        gl.glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 28, nullptr);
    }
    if (color >= 0)
    {
        gl.glEnableVertexAttribArray(GLuint(color));
        gl.glVertexAttribPointer(GLuint(color), 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<const void*>(12));
    }
    gl.glBindVertexArray(0);
    for (GameObject* go : b.scene.objects)
        bare.worlds.push_back(go->QueryComponent<Transform>()->GetLocalToWorldMatrix());
    // The camera's view-projection in the device's convention, made as the device makes it for the
    // back buffer (not flipped).
    bare.viewProjection = b.scene.camera->GetProjectionMatrix();
    device.CalculateDeviceProjectionMatrix(bare.viewProjection, GetGraphicsCaps().usesOpenGLDepthRange, false);
    bare.viewProjection = bare.viewProjection * b.scene.camera->GetWorldToCameraMatrix();
    bare.world = gl.glGetUniformLocation(bare.program, "tevra_ObjectToWorld");
    return true;
}

// The state, program, vertex array and per-frame values the bare frame draws with.
void BindBareBoxFrame(const BareBoxFrame& bare)
{
    GLEntryPointsGLES& gl = *bare.gl;
    const float white[4] = {1, 1, 1, 1};
    gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bare.framebuffer));
    gl.glViewport(bare.viewport[0], bare.viewport[1], bare.viewport[2], bare.viewport[3]);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_BLEND);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDepthMask(GL_TRUE);
    if (bare.depthTest)
        gl.glEnable(GL_DEPTH_TEST);
    else
        gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthFunc(GLenum(bare.depthFunc));
    if (bare.cull)
        gl.glEnable(GL_CULL_FACE);
    else
        gl.glDisable(GL_CULL_FACE);
    gl.glCullFace(GLenum(bare.cullMode));
    gl.glFrontFace(GLenum(bare.frontFace));
    gl.glClearColor(kRenderLoopBenchBackground.r, kRenderLoopBenchBackground.g, kRenderLoopBenchBackground.b,
                    kRenderLoopBenchBackground.a);
    gl.glClearDepthf(1.0f);
    gl.glUseProgram(bare.program);
    gl.glBindVertexArray(bare.box.vao);
    gl.glUniformMatrix4fv(gl.glGetUniformLocation(bare.program, "tevra_MatrixVP"), 1, GL_FALSE,
                          bare.viewProjection.GetPtr());
    gl.glUniform4fv(gl.glGetUniformLocation(bare.program, "_Color"), 1, white);
}

// One bare frame, finished: the clear, then a world matrix and a draw per box.
void DrawBareBoxFrame(const BareBoxFrame& bare)
{
    GLEntryPointsGLES& gl = *bare.gl;
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Matrix4x4f& m : bare.worlds)
    {
        gl.glUniformMatrix4fv(bare.world, 1, GL_FALSE, m.GetPtr());
        gl.glDrawElements(GL_TRIANGLES, bare.box.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    gl.glFinish();
}

// The bare calls changed GL state behind the device: it sets everything again on its next frame.
void LeaveBareBoxFrame(GfxDeviceGLES& device, const BareBoxFrame& bare)
{
    bare.gl->glBindVertexArray(0);
    device.InvalidateContextState(kCurrentContextGLES);
    device.InvalidateState();
}

void ReleaseBareBoxFrame(GfxDeviceGLES& device, BareBoxFrame& bare)
{
    LeaveBareBoxFrame(device, bare);
    bare.gl->glDeleteBuffers(1, &bare.box.vbo);
    bare.gl->glDeleteBuffers(1, &bare.box.ibo);
    bare.gl->glDeleteVertexArrays(1, &bare.box.vao);
    bare.box = BareBoxGL();
}

// One engine frame of the camera, finished.
void DrawEngineBoxFrame(RenderLoopBench& b, GfxDeviceGLES& device)
{
    device.BeginFrame();
    b.scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
    device.EndFrame();
    device.GetApi().gl.glFinish();
}

double SecondsOf(const std::chrono::steady_clock::time_point& begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The scene and the bare frame a benchmark of the bare frame starts from: false, with the run
// marked failed, when either could not be made.
bool StartBareBoxBenchmark(benchmark::State& state, BareBoxFrame& bare)
{
    if (!s_RenderLoopBench->ok)
    {
        state.SkipWithError("the scene could not be made");
        return false;
    }
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    if (!MakeBareBoxFrame(*s_RenderLoopBench, device, bare))
    {
        ReleaseBareBoxFrame(device, bare);
        state.SkipWithError("the coloured program or the engine's frame was not made");
        return false;
    }
    return true;
}

void BareGLDraws(benchmark::State& state)
{
    BareBoxFrame bare;
    if (!StartBareBoxBenchmark(state, bare))
        return;
    RenderLoopBench& b = *s_RenderLoopBench;
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    BindBareBoxFrame(bare);
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        DrawBareBoxFrame(bare);
        seconds += SecondsOf(begin);
        ++runs;
    }
    b.bareSeconds = runs > 0 ? seconds / double(runs) : 0.0;
    // The bare frame against the engine's: the same boxes must cover the same pixels.
    std::vector<uint8_t> barePixels(bare.enginePixels.size());
    bare.gl->glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, barePixels.data());
    const int engineCovered = CountBenchCoveredPixels(bare.enginePixels, bare.cleared);
    state.counters["covered_px"] = double(CountBenchCoveredPixels(barePixels, bare.cleared));
    state.counters["engine_px"] = double(engineCovered);
    state.counters["differing_px"] = double(CountBenchCoveredPixels(barePixels, bare.enginePixels));
    if (engineCovered == 0)
        state.SkipWithError("the engine's frame covers no pixels");
    else if (state.counters["differing_px"] > 0.0)
        state.SkipWithError("the engine's frame and the bare frame differ in some pixels");
    ReleaseBareBoxFrame(device, bare);
}

void FrameOf1000Boxes(benchmark::State& state)
{
    RenderLoopBench& b = *s_RenderLoopBench;
    if (!b.ok)
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    const ColorRGBAf& background = kRenderLoopBenchBackground;
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        DrawEngineBoxFrame(b, device);
        seconds += SecondsOf(begin);
        ++runs;
    }
    // The draw calls and the covered pixels of one more frame.
    const uint32_t before = device.GetFrameStats().draws.drawCalls;
    device.BeginFrame();
    device.Clear(kGfxClearAll, &background, 1.0f, 0);
    const std::vector<uint8_t> cleared = ReadBenchFramePixels(device);
    b.scene.camera->StandaloneRenderDefault(kCameraRenderApplyViewport);
    state.counters["covered_px"] = double(CountBenchCoveredPixels(ReadBenchFramePixels(device), cleared));
    device.EndFrame();
    state.counters["draws"] = double(device.GetFrameStats().draws.drawCalls - before);
    if (runs > 0 && b.bareSeconds > 0.0)
        state.counters["vs_bare"] = seconds / double(runs) / b.bareSeconds;
}

// The two frames taken turn about in one run: a machine whose speed drifts from one minute to the
// next (shared cores, frequency steps) shifts both alike, where the two benchmarks above, run one
// after the other, can each catch another speed. Each side draws one frame untimed before its
// timed one (the engine's sets its whole state again after the bare calls; the bare one's binds
// its state). The time is the engine's frame; bare_us is the bare frame's and vs_bare the ratio of
// their sums.
void FrameOf1000BoxesTurnAboutWithBareGL(benchmark::State& state)
{
    BareBoxFrame bare;
    if (!StartBareBoxBenchmark(state, bare))
        return;
    RenderLoopBench& b = *s_RenderLoopBench;
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    double bareSeconds = 0.0, engineSeconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        BindBareBoxFrame(bare);
        DrawBareBoxFrame(bare);
        auto begin = std::chrono::steady_clock::now();
        DrawBareBoxFrame(bare);
        bareSeconds += SecondsOf(begin);
        LeaveBareBoxFrame(device, bare);

        DrawEngineBoxFrame(b, device);
        begin = std::chrono::steady_clock::now();
        DrawEngineBoxFrame(b, device);
        const double engine = SecondsOf(begin);
        engineSeconds += engine;
        state.SetIterationTime(engine);
        ++runs;
    }
    ReleaseBareBoxFrame(device, bare);
    if (runs > 0 && bareSeconds > 0.0)
    {
        state.counters["bare_us"] = bareSeconds / double(runs) * 1e6;
        state.counters["vs_bare"] = engineSeconds / bareSeconds;
    }
}
// Calls by GL function name.
std::map<std::string, int> CountCallsByKind(const std::vector<std::string>& calls)
{
    std::map<std::string, int> counts;
    for (const std::string& call : calls)
        ++counts[call];
    return counts;
}

void GLCallsOfTheBoxFrames(benchmark::State& state)
{
    BareBoxFrame bare;
    if (!StartBareBoxBenchmark(state, bare))
        return;
    RenderLoopBench& b = *s_RenderLoopBench;
    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    std::map<std::string, int> engine, peer;
    for (auto _ : state)
    {
        {
            // The device's table is filled again with the recorder's counting functions, and
            // again with the driver's own once the recorder is gone.
            GLCallRecorder recorder(GLCallRecorder::kRealDriver);
            LoadGLEntryPoints(device.GetApi().gl, device.GetContextLevel());
            BindBareBoxFrame(bare);
            DrawBareBoxFrame(bare);
            recorder.Reset();
            DrawBareBoxFrame(bare);
            peer = CountCallsByKind(recorder.Calls());
            LeaveBareBoxFrame(device, bare);
            DrawEngineBoxFrame(b, device);
            recorder.Reset();
            DrawEngineBoxFrame(b, device);
            engine = CountCallsByKind(recorder.Calls());
        }
        LoadGLEntryPoints(device.GetApi().gl, device.GetContextLevel());
    }
    ReleaseBareBoxFrame(device, bare);
    std::map<std::string, std::pair<int, int>> table;
    int engineTotal = 0, peerTotal = 0;
    for (const auto& [name, count] : engine)
    {
        table[name].first = count;
        engineTotal += count;
    }
    for (const auto& [name, count] : peer)
    {
        table[name].second = count;
        peerTotal += count;
    }
    std::fprintf(stderr, "GL calls of one frame of %d boxes\n%-34s %8s %8s\n", kBoxes, "call", "engine", "bare");
    for (const auto& [name, counts] : table)
        std::fprintf(stderr, "%-34s %8d %8d\n", name.c_str(), counts.first, counts.second);
    std::fprintf(stderr, "%-34s %8d %8d\n", "all", engineTotal, peerTotal);
    state.counters["engine_calls"] = double(engineTotal);
    state.counters["bare_calls"] = double(peerTotal);
}
} // namespace

// Each peer runs first, so that the engine run can report its ratio to it.
BENCHMARK(StdSortOfTheKeys)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(ItemsBuiltAndSorted)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BareGLDraws)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(FrameOf1000Boxes)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(FrameOf1000BoxesTurnAboutWithBareGL)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime();
BENCHMARK(GLCallsOfTheBoxFrames)->Iterations(1);

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, StartRenderLoopBench, StopRenderLoopBench);
}
