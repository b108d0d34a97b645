#pragma once
// Instancing for render tests on the null device: the device's instancing support switched on or
// off for a test, and an "INSTANCING_ON" vertex variant given to a shader's first pass.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

// The null device's instancing support switched on (or off) for a test, put back afterwards.
struct InstancingSupportScope
{
    explicit InstancingSupportScope(bool supported)
    {
        GraphicsCaps caps;
        caps.hasInstancing = supported;
        caps.maxConstantBufferSize = 65536;
        UpdateInstancingSupport(caps, kGfxRendererNull);
    }
    ~InstancingSupportScope() { UpdateInstancingSupport(GetGraphicsCaps(), kGfxRendererNull); }
    InstancingSupportScope(const InstancingSupportScope&) = delete;
    InstancingSupportScope& operator=(const InstancingSupportScope&) = delete;
};

// Gives the shader's first pass an "INSTANCING_ON" vertex variant whose instancing buffer holds
// 16 instances of the object matrix, plus the SH vector "tevra_SHAr" when withSH.
inline void GiveInstancingVariant(Shader* shader, bool withSH)
{
    ShaderPass& pass = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    ShaderProgram* program = pass.m_State.GetProgram(kShaderStageVertex);
    ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)();
    variant->m_ChannelMask = 1;
    variant->m_KeywordSet.Enable(kInstancingOnKeyword);
    GpuProgramParameters& params = variant->m_Parameters;
    ShaderPropertyNameSet names;
    const int stride = withSH ? 80 : 64;
    const int cb = params.AddConstantBuffer("TevraInstancingProps", stride * 16, 0, &names);
    const int array = params.AddStructParam("TevraInstancingPropsArray", 0, stride, 16, cb, &names);
    params.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
    if (withSH)
        params.AddVectorParam("tevra_SHArArray", 64, 0, 0, 4, cb, array, &names);
    params.MakeReady();
    variant->parameters = &variant->m_Parameters;
    program->AddVariant(variant);
    pass.m_HasInstancingVariant = true;
}
