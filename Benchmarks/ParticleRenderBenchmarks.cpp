// 100,000 camera-facing billboards built and drawn in one frame on Mesa's OpenGL ES driver: the
// particle renderer's path (the geometry job on the job workers writing the quads and the shared
// quad indices, the node's draw callback drawing them through the device), against a plain loop
// writing the same 36-byte vertices into one buffer, uploaded with the quad indices and drawn with
// bare GL calls on the same context. Both end with glFinish; the renderer's run reports its ratio
// to the plain one as "vs_plain". Before the plain loop is timed, each side draws one frame onto a
// cleared target and the two pictures are read back and compared: they must cover the same
// pixels in the same colours (within kPixelTolerance a channel), else both runs are skipped with
// the difference, since a figure of a draw that drew something else means nothing.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkSampleBundle.h"
#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Benchmarks/DirectGLESBenchmarkDevice.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr size_t kBillboards = 100000;
constexpr int kSize = 256;
// Two pictures of the same quads may differ by rounding at the quads' edges: a channel by this
// much, and this share of the pixels by more.
constexpr int kPixelTolerance = 2;
constexpr double kStrayPixelShare = 0.001;
const ColorRGBAf kParticleClear(0.1f, 0.1f, 0.2f, 1.0f);

struct ParticleDrawBench
{
    GfxDeviceGLES* device = nullptr;
    CreateGpuProgramOutput output;
    GpuProgram* program = nullptr;
    GameObject* object = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    ParticleRenderView view;
    Matrix4x4f projection;
    double plainSeconds = 0.0;
    bool ok = false;
    // Empty until the plain run has compared the two pictures; then empty when they agreed, or
    // what differed.
    bool picturesCompared = false;
    std::string pictureDisagreement;
};
ParticleDrawBench* s_Bench = nullptr;

bool StartParticleDrawBench()
{
    s_Bench = new ParticleDrawBench();
    ParticleDrawBench& b = *s_Bench;
    if (!StartBenchmarkObjectModel())
        return false;
    InitializeParticlesModule();
    // The built-in resources the player reads from its bundle (among them what a shader that
    // cannot draw falls back to).
    if (!UseSampleBundleBuiltinResources("ParticleRenderBenchmarks"))
        return false;
    GfxDevice* device = StartDirectGLESBenchmarkDevice(kSize, kSize);
    if (device == nullptr)
        return false;
    // The graphics half of the engine's start-up, as the player runs it once its device exists
    // (the built-in textures a material's unset texture properties draw with, among others).
    if (!InitializeEngineGraphics())
        return false;
    b.device = &static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    std::string text;
    if (!FindContentPassTextGLES("Particles-AlphaBlended.shader", "PARTICLES", {}, text))
        return false;
    dynamic_array<uint8_t> source(kMemTempAlloc);
    source.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    b.program = b.device->CreateGpuProgram(kShaderProgramTypeGLES3, source, b.output);
    if (b.program == nullptr || !b.program->IsSupported())
        return false;

    b.object = CreateGameObject("Billboards", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ParticleSystem& system = *b.object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    system.UpdateEmitterMatrices();
    ParticleBuffer& particles = system.GetParticleBuffer();
    particles.Reserve((kBillboards + 31) & ~size_t(31));
    particles.Resize(kBillboards);
    Rand rand(4242);
    for (size_t i = 0; i < kBillboards; ++i)
    {
        particles.position[0][i] = rand.GetFloat() * 8.0f - 4.0f;
        particles.position[1][i] = rand.GetFloat() * 8.0f - 4.0f;
        particles.position[2][i] = rand.GetFloat() * 4.0f - 2.0f;
        for (int a = 0; a < 3; ++a)
            particles.velocity[a][i] = particles.animatedVelocity[a][i] = 0.0f;
        particles.rotation[2][i] = rand.GetFloat() * 6.2831853f;
        particles.startSize[0][i] = 0.05f + 0.05f * rand.GetFloat();
        particles.color[i] = 0x80FFC040u | (rand.Get() & 0x3Fu);
        particles.randomSeed[i] = rand.Get();
        particles.agePercent[i] = rand.GetFloat() * 90.0f;
        particles.invStartLifetime[i] = 1.0f;
    }
    b.renderer = b.object->QueryComponent<ParticleSystemRenderer>();
    b.renderer->GetSettings().maxParticleSize = 10.0f;
    b.projection.SetPerspective(60.0f, 1.0f, 0.3f, 50.0f);
    b.view.worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    b.view.cameraRotation = Quaternionf::identity();
    b.view.farClip = 50.0f;
    b.view.viewWidthAtFar = 2.0f * 50.0f * std::tan(30.0f * 0.017453292f);
    b.ok = true;
    return true;
}

void StopParticleDrawBench()
{
    if (s_Bench == nullptr)
        return;
    if (s_Bench->object != nullptr)
        DestroyObjectHighLevel(s_Bench->object);
    if (s_Bench->device != nullptr)
    {
        if (s_Bench->program != nullptr)
            s_Bench->device->DestroyGpuProgram(s_Bench->program);
        DestroyGfxDevice();
    }
    delete s_Bench;
    s_Bench = nullptr;
    StopBenchmarkObjectModel();
}

void BindParticleProgram(ParticleDrawBench& b)
{
    b.device->InvalidateContextState(kCurrentContextGLES);
    b.device->InvalidateState();
    b.device->BeginFrame();
    b.device->SetProjectionMatrix(b.projection);
    b.device->SetViewMatrix(b.view.worldToCamera);
    b.device->UpdateViewProjectionMatrix();
    b.device->SetViewport(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
    ShaderPropertySheet material(kMemShader);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    material.SetVector(FastPropertyName::FromName("_TintColor").index, white, 0);
    material.SetFloat(FastPropertyName::FromName("_Softness").index, 0, 1.0f);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    b.output.parameters->PrepareValues(&material, nullptr, b.device->GetBuiltinShaderValues(), values, 0, nullptr,
                                       nullptr);
    const GpuProgram* programs[kShaderTypeCount] = {b.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {b.output.parameters};
    const uint8_t* prepared[kShaderTypeCount] = {values.data()};
    b.device->SetShadersThreadable(programs, parameters, prepared);
    b.device->SetWorldMatrix(Matrix4x4f::identity);
}

// The device's target cleared to kParticleClear.
void ClearTarget(ParticleDrawBench& b)
{
    b.device->Clear(kGfxClearAll, &kParticleClear, 1.0f, 0);
}

std::vector<uint8_t> ReadTarget(ParticleDrawBench& b)
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    if (!b.device->ReadPixelsRect(0, 0, kSize, kSize, pixels.data()))
        pixels.clear();
    return pixels;
}

// Empty when the two pictures agree; else what differs. A picture with nothing drawn over the
// clear colour agrees with nothing.
std::string ComparePictures(const std::vector<uint8_t>& renderer, const std::vector<uint8_t>& plain)
{
    if (renderer.empty() || renderer.size() != plain.size())
        return "the pictures could not be read back";
    size_t stray = 0, covered = 0;
    const uint8_t clear[3] = {uint8_t(kParticleClear.r * 255.0f + 0.5f), uint8_t(kParticleClear.g * 255.0f + 0.5f),
                              uint8_t(kParticleClear.b * 255.0f + 0.5f)};
    for (size_t i = 0; i < renderer.size(); i += 4)
    {
        int largest = 0;
        bool drawn = false;
        for (size_t c = 0; c < 3; ++c)
        {
            largest = std::max(largest, std::abs(int(renderer[i + c]) - int(plain[i + c])));
            drawn = drawn || std::abs(int(renderer[i + c]) - int(clear[c])) > kPixelTolerance;
        }
        stray += largest > kPixelTolerance ? 1 : 0;
        covered += drawn ? 1 : 0;
    }
    const size_t pixels = renderer.size() / 4;
    if (covered == 0)
        return "the renderer drew nothing over the clear colour";
    if (double(stray) > kStrayPixelShare * double(pixels))
        return "the renderer's picture and the plain loop's differ in " + std::to_string(stray) + " of " +
               std::to_string(pixels) + " pixels";
    return std::string();
}

// One frame of the renderer's path, timed: the geometry job scheduled and ended (the build),
// the node's draw and glFinish; then, untimed, the frame's end: the slots and job buffers of the
// frame are given back and the device ends its frame (its buffer pool takes back the storage the
// finished frames drew from), as every player frame does.
void RunRendererFrame(ParticleDrawBench& b, RenderNodeQueue& queue, double& built, double& seconds,
                      std::vector<uint8_t>* picture = nullptr)
{
    GLEntryPointsGLES& gl = b.device->GetApi().gl;
    const auto begin = std::chrono::steady_clock::now();
    ParticleSystemRenderer* renderers[1] = {b.renderer};
    ParticleGeometryJob::Schedule(renderers, 1, b.view);
    uint32_t slot = b.renderer->GetRenderData().particleJobSlot;
    b.device->EndGeometryJob(slot);
    built += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ParticleRenderNodeData data{b.renderer->GetRenderData(), 0};
    queue.GetNode(0).customData = &data;
    ParticleSystemRenderer::DrawNode(queue, 0, 0, 0);
    queue.GetNode(0).customData = nullptr;
    gl.glFinish();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (picture != nullptr)
        *picture = ReadTarget(b);
    EndFrameGeometryJobs(*b.device);
    b.device->GetDynamicVBO().EndFrame();
    b.device->EndFrame();
    b.device->BeginFrame();
}

// The plain loop: the same corners of the same view-aligned quads (unrotated axes times a
// rotation, half the size), the particle's colour and the corner's texture coordinate.
void PlainLoopAndBareGL(benchmark::State& state)
{
    ParticleDrawBench& b = *s_Bench;
    if (!b.ok)
    {
        state.SkipWithError("the OpenGL ES device or its program could not be made");
        return;
    }
    BindParticleProgram(b);
    // One frame through the renderer first: the device applies the program's matrices, its
    // target and its states only when it draws, and the bare draw uses what it left. Its picture
    // is read before the frame ends.
    std::vector<uint8_t> rendererPicture;
    {
        RenderNodeQueue queue(kMemRenderer);
        queue.GetNodeArray().resize_initialized(1, RenderNode{});
        double built = 0.0, whole = 0.0;
        ClearTarget(b);
        RunRendererFrame(b, queue, built, whole, &rendererPicture);
        queue.Clear(false);
    }
    GLEntryPointsGLES& gl = b.device->GetApi().gl;
    const GLuint program = static_cast<GlslGpuProgramGLES*>(b.program)->GetGLProgram();
    const ParticleBuffer& p = b.object->QueryComponent<ParticleSystem>()->GetParticleBuffer();
    struct PlainVertex
    {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    std::vector<PlainVertex> vertices(4 * kBillboards);
    std::vector<uint32_t> indices(6 * kBillboards);
    for (uint32_t q = 0; q < kBillboards; ++q)
    {
        const uint32_t i[6] = {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3};
        std::memcpy(&indices[6 * q], i, sizeof(i));
    }
    GLuint buffers[2];
    gl.glGenBuffers(2, buffers);
    GLuint vao = 0;
    gl.glGenVertexArrays(1, &vao);
    gl.glBindVertexArray(vao);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    const GLint position = gl.glGetAttribLocation(program, "in_POSITION0");
    const GLint colour = gl.glGetAttribLocation(program, "in_COLOR0");
    const GLint uv = gl.glGetAttribLocation(program, "in_TEXCOORD0");
    gl.glUseProgram(program);
    // The device binds its target and viewport only when it draws: the bare draw binds them
    // itself, else it draws into no framebuffer at all (an error, and nothing rasterised).
    b.device->GetFramebuffers().FlushPendingState(true);
    gl.glViewport(0, 0, kSize, kSize);
    // The renderer's quads face the camera in the device's winding; the plain corners may not,
    // and culled quads would cost the rasteriser nothing.
    gl.glDisable(GL_CULL_FACE);
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i)
    {
    }
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const auto plainFrame = [&] {
        for (size_t k = 0; k < kBillboards; ++k)
        {
            const float h = p.startSize[0][k] * 0.5f;
            const float c = std::cos(p.rotation[2][k]), s = std::sin(p.rotation[2][k]);
            for (int corner = 0; corner < 4; ++corner)
            {
                const float rx = corners[corner][0] * h, ry = corners[corner][1] * h;
                PlainVertex& v = vertices[4 * k + size_t(corner)];
                v.x = p.position[0][k] + rx * c + ry * s;
                v.y = p.position[1][k] - rx * s + ry * c;
                v.z = p.position[2][k];
                v.nx = v.ny = 0.0f;
                v.nz = -1.0f;
                v.colour = p.color[k];
                v.u = uvs[corner][0];
                v.v = uvs[corner][1];
            }
        }
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PlainVertex)), vertices.data(),
                        GL_STREAM_DRAW);
        if (position >= 0)
        {
            gl.glEnableVertexAttribArray(GLuint(position));
            gl.glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, sizeof(PlainVertex), nullptr);
        }
        if (colour >= 0)
        {
            gl.glEnableVertexAttribArray(GLuint(colour));
            gl.glVertexAttribPointer(GLuint(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PlainVertex),
                                     reinterpret_cast<const void*>(24));
        }
        if (uv >= 0)
        {
            gl.glEnableVertexAttribArray(GLuint(uv));
            gl.glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, sizeof(PlainVertex),
                                     reinterpret_cast<const void*>(28));
        }
        gl.glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
        gl.glFinish();
    };
    // The plain picture on a cleared target, against the renderer's.
    gl.glClearColor(kParticleClear.r, kParticleClear.g, kParticleClear.b, kParticleClear.a);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    plainFrame();
    b.pictureDisagreement = ComparePictures(rendererPicture, ReadTarget(b));
    b.picturesCompared = true;
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        if (!b.pictureDisagreement.empty())
        {
            state.SkipWithError(b.pictureDisagreement.c_str());
            break;
        }
        const auto begin = std::chrono::steady_clock::now();
        plainFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
        if (const GLenum error = gl.glGetError(); error != GL_NO_ERROR)
        {
            state.SkipWithError(("the bare draw failed with GL error " + std::to_string(error)).c_str());
            break;
        }
    }
    gl.glBindVertexArray(0);
    gl.glDeleteVertexArrays(1, &vao);
    gl.glDeleteBuffers(2, buffers);
    b.plainSeconds = runs > 0 ? seconds / double(runs) : 0.0;
    // The vertex inputs the plain draw found in the program (3: position, colour and uv).
    state.counters["inputs"] = double((position >= 0) + (colour >= 0) + (uv >= 0));
    b.device->InvalidateContextState(kCurrentContextGLES);
    b.device->InvalidateState();
    b.device->EndFrame();
}

void ParticleRendererFrame(benchmark::State& state)
{
    ParticleDrawBench& b = *s_Bench;
    if (!b.ok)
    {
        state.SkipWithError("the OpenGL ES device or its program could not be made");
        return;
    }
    if (b.picturesCompared && !b.pictureDisagreement.empty())
    {
        state.SkipWithError(b.pictureDisagreement.c_str());
        return;
    }
    BindParticleProgram(b);
    RenderNodeQueue queue(kMemRenderer);
    queue.GetNodeArray().resize_initialized(1, RenderNode{});
    double seconds = 0.0, built = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        RunRendererFrame(b, queue, built, seconds);
        ++runs;
    }
    queue.Clear(false);
    if (runs > 0 && b.plainSeconds > 0.0)
        state.counters["vs_plain"] = seconds / double(runs) / b.plainSeconds;
    // The part spent building the geometry (until the job's buffers were ended), in milliseconds.
    if (runs > 0)
        state.counters["build_ms"] = built / double(runs) * 1000.0;
    b.device->EndFrame();
}
} // namespace

// The plain run first, so that the renderer's run can report its ratio to it.
BENCHMARK(PlainLoopAndBareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ParticleRendererFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, StartParticleDrawBench, StopParticleDrawBench);
}
