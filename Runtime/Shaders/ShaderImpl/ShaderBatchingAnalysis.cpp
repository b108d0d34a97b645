#include "Runtime/Shaders/ShaderImpl/ShaderBatchingAnalysis.h"
#include <cstring>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

bool IsNamed(int32_t id, const char* text)
{
    return std::strcmp(NameOf(id), text) == 0;
}

// The kind a constant-buffer member stands for: 0 float, 1 vector, 2 matrix.
int MemberKind(const ValueParameter& member)
{
    if (member.m_IsMatrix)
        return 2;
    return member.m_ColCount <= 1 && member.m_RowCount <= 1 ? 0 : 1;
}

int DeclaredKind(const ShaderPropertySheet& defaults, int32_t name)
{
    for (int kind : {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix})
    {
        if (defaults.FindPropertyIndex(name, ShaderPropertyKind(kind)) >= 0)
            return kind;
    }
    return -1;
}

bool IsProperty(const ShaderPropertySheet* defaults, int32_t name)
{
    return defaults != nullptr && defaults->HasProperty(name);
}

struct SubShaderAnalysis
{
    PerDrawLayoutBuilder builder;
    int variants = 0;
    int textureStage = -1;
};

void AnalyseVariant(ShaderImpl& runtime, SubShaderAnalysis& analysis, const ShaderSubProgram& variant, int stage)
{
    const ShaderPropertySheet* defaults = runtime.GetDefaultProperties();
    const GpuProgramParameters& parameters = variant.m_Parameters;
    PerDrawLayoutBuilder& builder = analysis.builder;
    for (const TextureParameter& texture : parameters.GetTextureParams())
    {
        if (FindBuiltinPerRendererTexture(NameOf(texture.m_NameIndex)) < 0)
            continue;
        if (analysis.textureStage < 0)
            analysis.textureStage = stage;
        else if (analysis.textureStage != stage)
            builder.SetReason(kBatchingTexturesInSeveralStages);
    }
    for (const ConstantBufferParameter& buffer : parameters.GetConstantBuffers())
    {
        if (IsNamed(buffer.m_NameIndex, "TevraPerMaterial"))
        {
            if (runtime.m_PerMaterialSize < 0)
                runtime.m_PerMaterialSize = buffer.m_Size;
            else if (runtime.m_PerMaterialSize != buffer.m_Size)
            {
                builder.SetReason(kBatchingPerMaterialSizesDiffer);
                continue;
            }
            for (const ValueParameter& member : buffer.m_ValueParams)
            {
                if (defaults != nullptr && defaults->HasProperty(member.m_NameIndex))
                {
                    if (DeclaredKind(*defaults, member.m_NameIndex) != MemberKind(member))
                        builder.SetReason(kBatchingPerMaterialKind);
                }
                else if (!IsPassValueOrObjectIdName(NameOf(member.m_NameIndex)))
                    builder.SetReason(kBatchingUnknownPerMaterialMember);
            }
            continue;
        }
        if (IsNamed(buffer.m_NameIndex, "TevraPerDraw"))
        {
            builder.BeginBuffer(buffer.m_Size);
            for (const ValueParameter& member : buffer.m_ValueParams)
            {
                const int rows = member.m_IsMatrix ? member.m_RowCount : 1;
                builder.AddMember({member.m_NameIndex, member.m_Index, rows, member.m_ColCount, member.m_Type});
            }
            continue;
        }
        for (const ValueParameter& member : buffer.m_ValueParams)
        {
            if (IsProperty(defaults, member.m_NameIndex))
            {
                builder.SetReason(kBatchingMaterialOutsidePerMaterial);
                break;
            }
        }
        for (const ValueParameter& member : buffer.m_ValueParams)
        {
            if (IsBuiltinPerDrawName(NameOf(member.m_NameIndex)))
                builder.SetReason(kBatchingBuiltinOutsidePerDraw);
        }
    }
    for (const BufferParameter& buffer : parameters.GetBufferParams())
    {
        if (IsProperty(defaults, buffer.m_NameIndex))
            builder.SetReason(kBatchingMaterialAsBuffer);
    }
}
} // namespace

void AnalyseShaderBatching(ShaderImpl& runtime)
{
    runtime.m_PerMaterialSize = -1;
    runtime.m_AnyBatchingCompatible = false;
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        SubShader& sub = runtime.GetSubShader(s);
        sub.m_PerDrawLayout = PerDrawLayout();
        sub.m_BatchingReason = kBatchingNotAnalysed;
        SubShaderAnalysis analysis;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            const ShaderPass& pass = *sub.GetPass(p);
            for (int stage = 0; stage < kShaderStageSlotCount; ++stage)
            {
                const ShaderProgram* program = pass.m_State.GetProgram(stage);
                if (program == nullptr)
                    continue;
                for (int v = 0; v < program->GetVariantCount(); ++v)
                {
                    ++analysis.variants;
                    AnalyseVariant(runtime, analysis, program->GetVariant(v), stage);
                }
            }
        }
        if (analysis.variants == 0)
            analysis.builder.SetReason(kBatchingNotAnalysed);
        analysis.builder.Finish();
        if (analysis.builder.GetReason() == kBatchingCompatible)
        {
            analysis.builder.CopyTo(sub.m_PerDrawLayout);
            sub.m_BatchingReason = kBatchingCompatible;
            runtime.m_AnyBatchingCompatible = true;
        }
        else
            sub.m_BatchingReason = analysis.builder.GetReason();
    }
}
