// 1,000 draws of a small indexed mesh (the quad of two triangles), each with a new world matrix,
// into a 16 x 16 target on Mesa's OpenGL ES driver: through the OpenGL ES device (SetWorldMatrix
// and DrawBuffers, the program and its values bound once), against bare GL calls making the same
// draws on the same context (glUseProgram once, glUniformMatrix4fv and glDrawElements per draw).
// Both end with glFinish. The aim is the device at most 1.2 times the bare calls; the ratio is
// reported as the device run's "vs_bare" counter. Before its timing each side draws its 1,000 draws
// once onto a cleared target and reads the picture back; the second side's run must find the same
// pixels as the first's and the device must have counted 1,000 draws, else the run is skipped.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr int kDraws = 1000;

struct DrawBench
{
    GfxDeviceGLES* device = nullptr;
    CreateGpuProgramOutput output;
    GpuProgram* program = nullptr;
    LitQuadSceneGLES scene;
    std::vector<Matrix4x4f> worlds;
    double bareSeconds = 0.0;
    // The picture of the last side checked; empty before either ran.
    std::vector<uint8_t> picture;
    bool ok = false;
};
DrawBench* s_Bench = nullptr;
constexpr int kTargetSize = 16;

bool StartDrawBench()
{
    s_Bench = new DrawBench();
    DrawBench& b = *s_Bench;
    SetRenderingInterfaceGLES(3);
    b.device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    if (b.device == nullptr)
        return false;
    b.device->SetBackBufferSize(kTargetSize, kTargetSize);
    std::string text;
    if (!FindContentPassTextGLES("Unlit.shader", "UNLIT", {}, text))
        return false;
    dynamic_array<uint8_t> source(kMemTempAlloc);
    source.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    b.program = b.device->CreateGpuProgram(kShaderProgramTypeGLES3, source, b.output);
    if (b.program == nullptr || !b.program->IsSupported())
        return false;
    b.scene.Create(*b.device);
    b.scene.SetCameraAndLight(*b.device, kTargetSize, kTargetSize);
    // Small steps of a turn, so that every draw's world matrix differs from the last.
    for (int i = 0; i < kDraws; ++i)
    {
        Matrix4x4f world;
        world.SetTranslate(Vector3f(0.001f * float(i % 100), 0.0f, 0.0f));
        b.worlds.push_back(world);
    }
    b.ok = true;
    return true;
}

void StopDrawBench()
{
    if (s_Bench == nullptr)
        return;
    if (s_Bench->device != nullptr)
    {
        s_Bench->scene.Release(*s_Bench->device);
        if (s_Bench->program != nullptr)
            s_Bench->device->DestroyGpuProgram(s_Bench->program);
        TEVRA_DELETE(s_Bench->device, kMemGfxDevice);
    }
    delete s_Bench;
    s_Bench = nullptr;
}

// The program current with the material's values (the checker, white).
void BindProgram(DrawBench& b)
{
    b.device->InvalidateContextState(kCurrentContextGLES);
    b.device->InvalidateState();
    ShaderPropertySheet material(kMemShader);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    material.SetVector(FastPropertyName::FromName("_Color").index, white, 0);
    material.SetTextureWithSize(TexturePropertyKey(FastPropertyName::FromName("_MainTex").index), b.scene.checker, 2,
                                2, 0.5f, 0.5f);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    b.output.parameters->PrepareValues(&material, nullptr, b.device->GetBuiltinShaderValues(), values, 0, nullptr,
                                       nullptr);
    const GpuProgram* programs[kShaderTypeCount] = {b.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {b.output.parameters};
    const uint8_t* prepared[kShaderTypeCount] = {values.data()};
    b.device->SetShadersThreadable(programs, parameters, prepared);
    // Both sides of the quad drawn: the device's default culls its back, which is the side this
    // camera sees, and a culled draw rasterises nothing.
    GfxRasterState raster;
    raster.cullMode = 0;
    b.device->SetRasterState(b.device->CreateRasterState(raster));
    b.device->BeginFrame();
}

// The side's draws once onto a cleared target, read back and compared with the other side's
// picture if it has drawn: empty when they agree (or there is nothing to compare yet), else why
// not. The picture stays for the other side.
template <class Draws>
std::string CheckPicture(DrawBench& b, Draws&& draws)
{
    GLEntryPointsGLES& gl = b.device->GetApi().gl;
    const ColorRGBAf clear(0.5f, 0.0f, 0.0f, 1.0f);
    b.device->Clear(kGfxClearAll, &clear, 1.0f, 0);
    draws();
    gl.glFinish();
    // Read from the framebuffer the draws went to, the read binding put back after.
    GLint drawn = 0, read = 0;
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawn));
    std::vector<uint8_t> pixels(size_t(kTargetSize) * kTargetSize * 4);
    gl.glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum error = gl.glGetError();
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    if (error != GL_NO_ERROR)
        return "the picture could not be read back (GL error " + std::to_string(error) + ")";
    // Any pixel off the clear colour (128, 0, 0).
    bool covered = false;
    for (size_t i = 0; i < pixels.size(); i += 4)
        covered = covered || pixels[i] != 128 || pixels[i + 1] != 0 || pixels[i + 2] != 0;
    if (!covered)
        return "the draws drew nothing";
    const bool differs = !b.picture.empty() && b.picture != pixels;
    b.picture = std::move(pixels);
    return differs ? "the device's draws and the bare calls' make different pictures" : std::string();
}

// The benchmark's iterations of the draws, each until glFinish: the wall time of one, 0 for none.
template <class Draws>
double TimeDraws(benchmark::State& state, GLEntryPointsGLES& gl, Draws&& draws)
{
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        draws();
        gl.glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    return runs > 0 ? seconds / double(runs) : 0.0;
}

void BareGLDraws(benchmark::State& state)
{
    DrawBench& b = *s_Bench;
    if (!b.ok)
    {
        state.SkipWithError("the OpenGL ES device or its program could not be made");
        return;
    }
    BindProgram(b);
    // One draw through the device leaves the target, the texture and the values in place.
    b.scene.Draw(*b.device);
    GLEntryPointsGLES& gl = b.device->GetApi().gl;
    const GLuint program = static_cast<GlslGpuProgramGLES*>(b.program)->GetGLProgram();
    const GLint world = gl.glGetUniformLocation(program, "tevra_ObjectToWorld");
    gl.glUseProgram(program);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<const BufferGLES*>(b.scene.indices)->GetGLName());
    const auto draws = [&] {
        for (int i = 0; i < kDraws; ++i)
        {
            gl.glUniformMatrix4fv(world, 1, GL_FALSE, b.worlds[size_t(i)].GetPtr());
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    };
    if (const std::string disagreement = CheckPicture(b, draws); !disagreement.empty())
    {
        state.SkipWithError(disagreement.c_str());
        b.device->InvalidateContextState(kCurrentContextGLES);
        b.device->InvalidateState();
        return;
    }
    b.bareSeconds = TimeDraws(state, gl, draws);
    // GL state changed behind the device.
    b.device->InvalidateContextState(kCurrentContextGLES);
    b.device->InvalidateState();
}

void DeviceDraws(benchmark::State& state)
{
    DrawBench& b = *s_Bench;
    if (!b.ok)
    {
        state.SkipWithError("the OpenGL ES device or its program could not be made");
        return;
    }
    BindProgram(b);
    b.scene.Draw(*b.device);
    GLEntryPointsGLES& gl = b.device->GetApi().gl;
    const auto draws = [&] {
        for (int i = 0; i < kDraws; ++i)
        {
            b.device->SetWorldMatrix(b.worlds[size_t(i)]);
            b.scene.Draw(*b.device);
        }
    };
    const uint32_t before = b.device->GetFrameStats().draws.drawCalls;
    std::string disagreement = CheckPicture(b, draws);
    const uint32_t counted = b.device->GetFrameStats().draws.drawCalls - before;
    if (disagreement.empty() && counted != uint32_t(kDraws))
        disagreement = "the device counted " + std::to_string(counted) + " draws of " + std::to_string(kDraws);
    if (!disagreement.empty())
    {
        state.SkipWithError(disagreement.c_str());
        return;
    }
    const double seconds = TimeDraws(state, gl, draws);
    if (seconds > 0.0 && b.bareSeconds > 0.0)
        state.counters["vs_bare"] = seconds / b.bareSeconds;
}
} // namespace

// The bare calls run first, so that the device run can report its ratio to them.
BENCHMARK(BareGLDraws)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(DeviceDraws)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv, StartDrawBench, StopDrawBench);
}
