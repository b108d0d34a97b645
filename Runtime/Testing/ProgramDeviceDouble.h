#pragma once
// The OpenGL ES 3 device double (renderer 11) that makes GPU programs: what pass application
// tests and benchmarks run over. The first code byte decides the program made: 'U' an
// unsupported program, 'K' a program of kind 6 (one that cannot draw without a vertex stage), anything else (or no
// code) a supported program. It keeps the last programs, parameters and prepared values it was
// handed, and every grab rectangle.
//
//   ProgramDeviceDouble device;
//   SetGfxDevice(&device);
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Testing/RendererDeviceDouble.h"

class TestGpuProgram : public GpuProgram
{
public:
    TestGpuProgram(bool supported, int32_t kind)
    {
        m_NotSupported = !supported;
        m_Kind = kind;
    }
};

class ProgramDeviceDouble : public RendererDeviceDouble
{
public:
    struct GrabRecord
    {
        RenderSurfaceBase* surface;
        int x, y, width, height;
    };

    ProgramDeviceDouble() : RendererDeviceDouble(kGfxRendererOpenGLES3x) {}

    GpuProgram* CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override
    {
        ++createdPrograms;
        const char mark = source.empty() ? 'S' : char(source[0]);
        GpuProgram* program = TEVRA_NEW(TestGpuProgram, kMemGfxDevice)(mark != 'U', mark == 'K' ? 6 : programType);
        program->SetVertexInputs(output.vertexInputSourceMask, output.vertexInputs);
        if (reportedTexture != nullptr)
        {
            // What a back end reads from the program itself.
            output.parameters = TEVRA_NEW(GpuProgramParameters, kMemShader)(output.ownParameters);
            output.parameters->AddTextureParam(reportedTexture, 0, 0, false, 2, nullptr);
            output.parameters->MakeReady();
        }
        return program;
    }
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override
    {
        NullGfxDevice::SetShadersThreadable(programs, parameters, values);
        ++bindings;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            lastPrograms[stage] = programs[stage];
            lastParameters[stage] = parameters[stage];
            lastValues[stage].clear();
            if (values[stage] != nullptr && copyValueBytes != 0)
                lastValues[stage].assign(values[stage], values[stage] + copyValueBytes);
        }
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override
    {
        NullGfxDevice::GrabIntoRenderTexture(color, depth, x, y, width, height);
        grabs.push_back(GrabRecord{color, x, y, width, height});
    }

    // When set, every program made reports one more texture parameter of that name.
    const char* reportedTexture = nullptr;
    int createdPrograms = 0;
    int bindings = 0;
    // How many bytes of each stage's prepared values to keep (0: none).
    size_t copyValueBytes = 0;
    const GpuProgram* lastPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* lastParameters[kShaderTypeCount] = {};
    std::vector<uint8_t> lastValues[kShaderTypeCount];
    std::vector<GrabRecord> grabs;
};
