/*
 * Lets the variant warm-up walk a built shader by listing its passes, applying one and reading its
 * stage parameters. One static object without state serves all shaders, and installing or
 * uninstalling only sets or clears the shared source pointer.
 */
#include "Runtime/Shaders/ShaderImpl/RuntimeShaderWarmupSource.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"

namespace
{
class RuntimeShaderWarmupSource final : public ShaderWarmupSource
{
public:
    bool GetPasses(Shader& shader, dynamic_array<WarmupPassEntry>& passes) override
    {
        // False means that the shader has no runtime form; one without passes still answers true.
        // Entries are appended to the caller's list, which is not cleared, and each borrows its
        // pass pointer from the shader.
        const ShaderImpl* impl = shader.GetRuntimeShader();
        if (impl == nullptr)
            return false;
        for (int s = 0; s < impl->GetSubShaderCount(); ++s)
        {
            const SubShader& subShader = impl->GetSubShader(s);
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                ShaderPass* pass = subShader.GetPass(p);
                WarmupPassEntry entry;
                entry.subShaderIndex = s;
                entry.subShaderLOD = subShader.m_LOD;
                entry.passType = pass->GetPassType();
                entry.isGrabPass = pass->GetKind() == ShaderPass::kPassGrab;
                entry.pass = pass;
                passes.push_back(entry);
            }
        }
        return true;
    }

    // The global values alone (no material): the variant's programs are made and bound.
    int32_t ApplyPass(Shader& shader, ShaderPass& pass, ShaderPassContext& context) override
    {
        return pass.ApplyPass(0, nullptr, context, &shader, 0, nullptr, nullptr);
    }

    bool HasInstancingVariant(const ShaderPass& pass) override { return pass.m_HasInstancingVariant; }

    // The first variant of each stage program speaks for the stage.
    void GetStageParameters(const ShaderPass& pass, const GpuProgramParameters* stages[kStageCount]) override
    {
        // Cleared first, so a stage without a program or without variants reads as null.
        for (int stage = 0; stage < kStageCount; ++stage)
            stages[stage] = nullptr;
        for (int stage = kShaderStageVertex; stage < kShaderStageSlotCount; ++stage)
        {
            const ShaderProgram* program = pass.m_State.GetProgram(stage);
            // The output counts from the vertex stage: vertex goes to slot 0 and the next stage to
            // slot 1, while stages numbered below vertex are not visited.
            if (program != nullptr && program->GetVariantCount() > 0)
                stages[stage - kShaderStageVertex] = program->GetVariant(0).parameters;
        }
    }
};

RuntimeShaderWarmupSource s_Source;
} // namespace

void InstallRuntimeShaderWarmupSource()
{
    SetShaderWarmupSource(&s_Source);
}

void UninstallRuntimeShaderWarmupSource()
{
    if (GetShaderWarmupSource() == &s_Source)
        SetShaderWarmupSource(nullptr);
}
