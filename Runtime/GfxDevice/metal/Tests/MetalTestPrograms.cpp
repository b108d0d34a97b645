/*
 * Compiles two tiny Metal functions into GPU programs, owns them for the helper's lifetime and
 * hands them to a device on request. Index 0 is the vertex program and index 1 the fragment
 * program, in the constructor as well as in SetOn.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTestPrograms.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

namespace
{
const char kTestProgramVertex[] = "vertex float4 vmain(uint id [[vertex_id]]) { return float4(0); }\n";
const char kTestProgramFragment[] = "fragment half4 fmain(float4 p [[position]]) { return half4(1.0h); }\n";
} // namespace

MetalTestPrograms::MetalTestPrograms()
{
    for (int i = 0; i < 2; ++i)
    {
        m_Programs[i] = TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)();
        const char* source = i == 0 ? kTestProgramVertex : kTestProgramFragment;
        // The entry name must match the function name in the source text above.
        m_Programs[i]->CreateFromShaderLabSource(i == 0 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment,
                                                 i == 0 ? "vmain" : "fmain", source, strlen(source));
    }
}

MetalTestPrograms::~MetalTestPrograms()
{
    for (GpuProgramMetal* program : m_Programs)
        TEVRA_DELETE(program, kMemGfxDevice);
}

void MetalTestPrograms::SetOn(GfxDeviceMetal& device) const
{
    // Stages beyond the first two stay null, as do all parameters and values.
    const GpuProgram* programs[kShaderTypeCount] = {m_Programs[0], m_Programs[1]};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    device.SetShadersThreadable(programs, parameters, values);
}
