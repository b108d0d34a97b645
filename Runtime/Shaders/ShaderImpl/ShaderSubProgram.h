#pragma once
// One program variant of a pass stage: what the device binds (the parameters the program reads,
// the device's own data, the GPU program once created) and what creating the GPU program needs
// (program type, code, vertex inputs, keywords, the shader's name for messages).
//
//   ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(name, type, code, size,
//                                                                      &pass->m_UsedProperties, keywords);
//   variant->m_Parameters.AddTextureParam("_MainTex", 0, 0, false, 2, variant->m_UsedProperties);
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/BatchingBindings.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

class GpuProgram;

struct ShaderSubProgram
{
    // One input slot per vertex channel (position ... blend indices).
    static constexpr int kInputSlotCount = 14;

    ShaderSubProgram() { ResetInputSlots(); }
    // A bare binding record (device tests): parameters, device data and program given.
    ShaderSubProgram(const GpuProgramParameters* params, void* data, GpuProgram* gpuProgram)
        : parameters(params), deviceData(data), program(gpuProgram)
    {
        ResetInputSlots();
    }
    // A variant of a shader: the code is copied; parameters points at the variant's own layout.
    ShaderSubProgram(const char* shaderName, int32_t programType, const uint8_t* code, size_t codeSize,
                     ShaderPropertyNameSet* usedProperties, const ShaderKeywordSet& keywords);
    ShaderSubProgram(const ShaderSubProgram&) = delete;
    ShaderSubProgram& operator=(const ShaderSubProgram&) = delete;
    // A variant's GPU program is destroyed through the installed device.
    ~ShaderSubProgram();

    // Makes the GPU program on first use through the device's CreateGpuProgram (from the program
    // type, code, vertex inputs and parameters); a supported one is named after the shader. The
    // first program stored wins (one made meanwhile by another thread is destroyed); the variant
    // then takes over the parameters and channel mask the device reported, and drops its code and
    // name. Returns the program, null when the device made none.
    GpuProgram* EnsureGpuProgram();
    // The program exists and the device can run it.
    bool HasSupportedGpuProgram() const;

    const GpuProgramParameters* parameters = nullptr;
    void* deviceData = nullptr;
    GpuProgram* program = nullptr;

    GpuProgramParameters m_Parameters;
    // The vertex channels the program reads (-1 until set) and each channel's input slot (-1: none).
    int32_t m_ChannelMask = -1;
    int32_t m_InputSlots[kInputSlotCount];
    ShaderKeywordSet m_KeywordSet;
    int32_t m_ProgramType = 0;
    std::vector<uint8_t, stl_allocator<uint8_t, kMemShaderId>> m_Code;
    core::string m_ShaderName{kMemString};
    // The pass's list of the property names its state and programs read.
    ShaderPropertyNameSet* m_UsedProperties = nullptr;
    // Where batched drawing binds this variant's textures and buffers (the batching analysis).
    VariantBatchingBindings m_Batching;

private:
    // A variant of a shader owns whatever program it holds; a bare binding record does not.
    bool m_OwnsProgram = false;
    void ResetInputSlots()
    {
        for (int32_t& slot : m_InputSlots)
            slot = -1;
    }
};
