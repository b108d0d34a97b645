// 1,000 draws of a small indexed mesh (the quad of two triangles), each with a new world matrix,
// into a 16 x 16 target on Mesa's OpenGL ES driver: through the OpenGL ES device (SetWorldMatrix
// and DrawBuffers, the program and its values bound once), against bare GL calls making the same
// draws on the same context (glUseProgram once, glUniformMatrix4fv and glDrawElements per draw).
// Both end with glFinish. The aim is the device at most 1.2 times the bare calls; the ratio is
// reported as the device run's "vs_bare" counter.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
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
    bool ok = false;
};
DrawBench* s_Bench = nullptr;

bool StartDrawBench()
{
    s_Bench = new DrawBench();
    DrawBench& b = *s_Bench;
    SetRenderingInterfaceGLES(3);
    b.device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    if (b.device == nullptr)
        return false;
    b.device->SetBackBufferSize(16, 16);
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
    b.scene.SetCameraAndLight(*b.device, 16, 16);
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
    b.device->BeginFrame();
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
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
        {
            gl.glUniformMatrix4fv(world, 1, GL_FALSE, b.worlds[size_t(i)].GetPtr());
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    b.bareSeconds = runs > 0 ? seconds / double(runs) : 0.0;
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
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kDraws; ++i)
        {
            b.device->SetWorldMatrix(b.worlds[size_t(i)]);
            b.scene.Draw(*b.device);
        }
        gl.glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    if (runs > 0 && b.bareSeconds > 0.0)
        state.counters["vs_bare"] = seconds / double(runs) / b.bareSeconds;
}
} // namespace

// The bare calls run first, so that the device run can report its ratio to them.
BENCHMARK(BareGLDraws)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(DeviceDraws)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv, StartDrawBench, StopDrawBench);
}
