/*
 * Creates and destroys the GPU programs of shader stages, and works out which program types,
 * capability level and stages apply. Creation goes by program type: GLSL types become linked GL
 * programs, Metal types Metal programs, and some stages without code get a placeholder. A null
 * result means that no program was made, so callers must test for it. Vertex inputs travel through
 * the creation output into the program. IsGpuProgramTypeUnusable answers from the type, renderer
 * and capabilities alone, without creating anything.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Channels start at -1, which is no usable index, until SetVertexInputs copies in others.
GpuProgram::GpuProgram()
{
    for (int32_t& input : m_VertexInputs)
        input = -1;
}

void GpuProgram::SetVertexInputs(int32_t sourceMask, const int32_t inputs[kShaderChannelCount])
{
    m_VertexInputSourceMask = sourceMask;
    for (int i = 0; i < kShaderChannelCount; ++i)
        m_VertexInputs[i] = inputs[i];
}

CreateGpuProgramOutput::CreateGpuProgramOutput()
{
    for (int32_t& input : vertexInputs)
        input = -1;
}

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    // The output owns its parameters: code that keeps them must set the field to null first, or
    // they are deleted here.
    if (parameters != nullptr)
        TEVRA_DELETE(parameters, kMemShader);
}

namespace
{
bool IsOpenGLRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool AcceptsGlslType(const GraphicsCaps& caps, int programType)
{
    // The shift needs a type from 0 to 31; both callers test the GLSL range first.
    return (caps.acceptedGlslProgramTypes & (1u << programType)) != 0;
}
} // namespace

// The null renderer rules out no type. A GLSL type needs both an OpenGL renderer and its bit in
// the accepted mask.
bool IsGpuProgramTypeUnusable(int renderer, const GraphicsCaps& caps, int programType)
{
    if (renderer == kGfxRendererNull)
        return false;
    if (programType >= kGpuProgramFirstGlsl && programType <= kGpuProgramLastGlsl)
        return !(IsOpenGLRenderer(renderer) && AcceptsGlslType(caps, programType));
    if (programType >= 15 && programType <= 22)
        return true;
    if (programType == kGpuProgramMetalVertex || programType == kGpuProgramMetalFragment)
        return renderer != kGfxRendererMetal;
    if (programType == 1 || (programType >= 9 && programType <= 14) || programType == 25)
        return true;
    // Not recognised: creation reports it.
    return false;
}

bool IsGpuProgramTypeUnusable(int programType)
{
    return IsGpuProgramTypeUnusable(GetGfxDevice().GetRenderer(), GetGraphicsCaps(), programType);
}

GpuProgram* GfxDevice::DefaultCreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                               CreateGpuProgramOutput& output)
{
    if (programType >= kGpuProgramFirstGlsl && programType <= kGpuProgramLastGlsl)
    {
        // A stage without code (the fragment stage of a program whose linked vertex stage runs
        // it) is a placeholder on the renderers that run these programs.
        if (source.empty() && IsOpenGLRenderer(m_Renderer))
        {
            GpuProgram* program = TEVRA_NEW(GpuProgramDummyGLES, kMemGfxDevice)();
            program->SetVertexInputs(output.vertexInputSourceMask, output.vertexInputs);
            return program;
        }
        // The others are linked GL programs, on a renderer whose call layer is running and whose
        // capabilities take the type.
        if (!IsOpenGLRenderer(m_Renderer) || gCurrentApiGLES == nullptr ||
            !AcceptsGlslType(gCurrentApiGLES->GetCaps(), programType))
            return nullptr;
        // Trailing zero bytes are not part of the text: "ab" followed by two zeros gives length 2.
        size_t length = source.size();
        while (length > 0 && source[length - 1] == 0)
            --length;
        const core::string text(reinterpret_cast<const char*>(source.data()), length, kMemTempAlloc);
        return TEVRA_NEW(GlslGpuProgramGLES, kMemGfxDevice)(*gCurrentApiGLES, text, output);
    }
    if (programType >= 15 && programType <= 22)
        return nullptr;
    if (programType == kGpuProgramMetalVertex || programType == kGpuProgramMetalFragment)
    {
        if (m_Renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = nullptr;
        // Only an empty vertex source gets the placeholder; an empty fragment source still goes to
        // CreateGpuProgramMetal.
        if (programType == kGpuProgramMetalVertex && source.empty())
            program = TEVRA_NEW(GpuProgramDummyMetal, kMemGfxDevice)();
        else
            program = CreateGpuProgramMetal(programType, source.data(), source.size());
        if (program != nullptr)
            program->SetVertexInputs(output.vertexInputSourceMask, output.vertexInputs);
        return program;
    }
    if (programType == 1 || (programType >= 9 && programType <= 12) || programType == 25)
        return nullptr;
    TEVRA_LOG_WARNING("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                      "shader asset from an old Tevra version.");
    return nullptr;
}

void GfxDevice::DefaultDestroyGpuProgram(GpuProgram* program)
{
    // The label has to match the one the programs were allocated with above.
    if (program != nullptr)
        TEVRA_DELETE(program, kMemGfxDevice);
}

// Works in two passes over the flags. The first raises the level where a whole mask is present,
// the second lets single bits raise it further. The level then indexes kLevels: 0xFEB reaches
// level 3 and gives 35, 0x1FEB reaches 4 and gives 40.
int GetShaderCapabilityLevel(uint32_t f)
{
    static const int kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    const auto has = [f](uint32_t mask) { return (f & mask) == mask; };
    const auto any = [f](uint32_t mask) { return (f & mask) != 0; };
    int level = (f & 1) != 0 ? 0 : -1;
    if (has(0x21))
        level = 1;
    if (has(0xE3))
        level = 2;
    if (has(0xFEB))
        level = 3;
    if (has(0x1FEB))
        level = 4;
    if (has(0x13DFEB))
        level = 7;
    if (level <= 3 && has(0x10CFEB))
        level = 5;
    if (level == 7)
        return kLevels[7];
    if (has(0x131FEB))
        level = 6;
    // Bits 14 and 17 together give 50 whatever level was reached.
    if (has(0x24000))
        return kLevels[7];

    // Each level goes on with the tests above it.
    int step;
    // The step selects which later tests still run, so that none below the reached level can lower
    // it: level 3 gives step 7 and skips the 0xC00 test. With f = 0x1001, level 0 gives step 6,
    // bit 12 lifts the level to 4 and the result is 40.
    switch (level)
    {
        case -1:
        case 0:
        case 1:
            if (any(1u << 3))
                level = 2;
            step = 6;
            break;
        case 2: step = 6; break;
        case 3: step = 7; break;
        case 4: step = 8; break;
        case 5: step = 9; break;
        // Only level 6 arrives here, as 7 has already returned: 50 with bit 18, else 46.
        default: return kLevels[any(1u << 18) ? 7 : 6];
    }
    if (step <= 6 && any(0xC00))
        level = 3;
    if (step <= 7 && any(1u << 12))
        level = 4;
    if (step <= 8 && any((1u << 14) | (1u << 20)))
        level = 5;
    if (any(1u << 17))
        level = 6;
    if (any(1u << 18))
        return kLevels[7];
    return kLevels[level < 0 ? 2 : level];
}

int GetShaderCapabilityLevel()
{
    return GetShaderCapabilityLevel(GetGraphicsCaps().shaderCapsFlags);
}

uint32_t GetActiveShaderStages(const GpuProgram* const programs[kShaderTypeCount])
{
    uint32_t stages = 0;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        stages |= 1u << stage;
        // A linked program in the vertex slot, with the other slots null, gives 1 | 2 | 4 = 7.
        if (programs[stage]->GetKind() == kGpuProgramLinkedStages)
            stages |= (1u << kShaderFragment) | (1u << kShaderGeometry);
    }
    return stages;
}
