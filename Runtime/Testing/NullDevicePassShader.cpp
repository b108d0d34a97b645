/*
 * Builds a small shader object tree from the inside out: variants go into programs, programs into
 * a pass, passes into the sub-shader, and that into the returned shader.
 */
#include "Runtime/Testing/NullDevicePassShader.h"
#include <cstddef>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

ShaderImpl* MakeNullDevicePassRuntimeShader(const char* name, int passCount, uint8_t codeMarker)
{
    ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
    SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
    for (int i = 0; i < passCount; ++i)
    {
        // Created before its variants, because they are given the address of its m_UsedProperties.
        ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
        for (int stage : {int(kShaderStageVertex), int(kShaderStageFragment)})
        {
            ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, size_t(1));
            const uint8_t code[2] = {codeMarker, 0};
            ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
                name, 4, code, sizeof(code), &pass->m_UsedProperties, ShaderKeywordSet());
            if (stage == kShaderStageVertex)
                variant->m_ChannelMask = 25; // position, colour, first uv
            program->AddVariant(variant);
            pass->m_State.SetProgram(stage, program);
            // Gives up the local reference once the pass state has been handed the program, which
            // is not touched here afterwards.
            program->Release();
        }
        // Called after the loop, when both stages have been set on the pass.
        pass->ComputeTypeAndFlags();
        subShader->AddPass(pass);
    }
    runtime->AddSubShader(subShader);
    return runtime;
}
