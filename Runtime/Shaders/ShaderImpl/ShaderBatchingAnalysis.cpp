/*
 * Decides for each sub-shader whether it is compatible with batching, and records where each
 * variant's textures and buffers are bound. AnalyseShaderBatching clears earlier results, then
 * takes every variant of every stage program; AnalyseVariant fills that variant's bindings and
 * reports obstacles to the sub-shader's layout builder. The per-material size, members and
 * textures are gathered once for the whole shader, so variants visited earlier set what later ones
 * are measured against. A sub-shader receives a layout only if its builder ends as compatible.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderBatchingAnalysis.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include "Runtime/Camera/InstancingPerDrawBuffer.h"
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

// Compares the text, so the wanted name does not have to be interned beforehand.
bool IsNamed(int32_t id, const char* text)
{
    return std::strcmp(NameOf(id), text) == 0;
}

// The kind a constant-buffer member stands for: 0 float, 1 vector, 2 matrix.
int MemberKind(const ValueParameter& member)
{
    // Matrices are told apart first, as their row and column counts would otherwise make them
    // vectors. One row by one column gives 0, and four columns give 1.
    if (member.m_IsMatrix)
        return 2;
    return member.m_ColCount <= 1 && member.m_RowCount <= 1 ? 0 : 1;
}

// Returns the first kind under which the sheet holds the name. A name held only as another kind,
// such as a texture, gives -1, which equals no result of MemberKind.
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

// Components of a member: rows times columns, or four per row of each element of an array. The
// array size comes from stored data: counts that do not fit are held at the largest int.
int64_t ComponentCount(const ValueParameter& member)
{
    const int64_t rows = member.m_RowCount > 0 ? member.m_RowCount : 1;
    // A float array of 10 counts 4 components for each element, so 40; an array of 10 matrices
    // with 4 rows gives 160, and a single 4 by 4 matrix gives 16. Row or column counts of zero or
    // less are read as 1.
    if (member.m_ArraySize > 0)
        return 4 * rows * int64_t(member.m_ArraySize);
    return rows * (member.m_ColCount > 0 ? member.m_ColCount : 1);
}

// Only the upper end is limited: 3,000,000,000 becomes 2,147,483,647.
int32_t Clamped(int64_t value)
{
    return int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

bool HasPerMaterialMember(const ShaderImpl& runtime, int32_t name)
{
    for (const PerMaterialMember& member : runtime.m_PerMaterialMembers)
    {
        if (member.name == name)
            return true;
    }
    return false;
}

// Lives for one sub-shader. The texture stage is the first one seen reading a built-in texture,
// and -1 until then; the variant count tells a sub-shader with nothing to analyse from one without
// obstacles.
struct SubShaderAnalysis
{
    PerDrawLayoutBuilder builder;
    int variants = 0;
    int textureStage = -1;
};

void AnalyseTextures(ShaderImpl& runtime, SubShaderAnalysis& analysis, ShaderSubProgram& variant, int stage)
{
    const ShaderPropertySheet* defaults = runtime.GetDefaultProperties();
    VariantBatchingBindings& bindings = variant.m_Batching;
    for (const TextureParameter& texture : variant.m_Parameters.GetTextureParams())
    {
        const int builtin = FindBuiltinPerRendererTexture(NameOf(texture.m_NameIndex));
        if (builtin >= 0)
        {
            // Built-in textures are bound per renderer: one stage must read them all.
            if (analysis.textureStage < 0)
                analysis.textureStage = stage;
            else if (analysis.textureStage != stage)
                analysis.builder.SetReason(kBatchingTexturesInSeveralStages);
            // A conflict of stages sets a reason but does not stop the recording of this variant's
            // bindings.
            bindings.builtinTextures[builtin] = BuiltinTextureBinding{texture.m_Index, texture.m_SamplerIndex};
            ++bindings.builtinTextureCount;
            continue;
        }
        // A texture that is neither built in nor declared as a texture property has no material
        // value to bind, so it is not listed.
        if (defaults == nullptr || defaults->FindPropertyIndex(texture.m_NameIndex, kShaderPropTexture) < 0)
            continue;
        // This indexes the list shared by the whole shader, so a texture met again in another
        // variant gets the same index. Names are added only when not found, so there is at most
        // one match.
        int32_t position = -1;
        for (size_t i = 0; i < runtime.m_PerMaterialTextures.size(); ++i)
        {
            if (runtime.m_PerMaterialTextures[i].name == texture.m_NameIndex)
                position = int32_t(i);
        }
        // A texture that would need a 65th entry in either list is left out of both.
        if (bindings.perMaterialTextures.size() >= size_t(kMaxPerMaterialTextures) ||
            (position < 0 && runtime.m_PerMaterialTextures.size() >= size_t(kMaxPerMaterialTextures)))
            continue;
        if (position < 0)
        {
            position = int32_t(runtime.m_PerMaterialTextures.size());
            runtime.m_PerMaterialTextures.push_back(PerMaterialTexture{texture.m_NameIndex, texture.m_Dim});
        }
        bindings.perMaterialTextures.push_back(
            PerMaterialTextureBinding{position, texture.m_Index, texture.m_SamplerIndex});
    }
}

void AnalysePerMaterialBuffer(ShaderImpl& runtime, PerDrawLayoutBuilder& builder, VariantBatchingBindings& bindings,
                              const ConstantBufferParameter& buffer)
{
    const ShaderPropertySheet* defaults = runtime.GetDefaultProperties();
    // A size of -1 means that no variant has declared the buffer yet. The first one fixes it, say
    // at 64; a later one of 80 sets the reason and returns before its slot or members are
    // recorded.
    if (runtime.m_PerMaterialSize < 0)
        runtime.m_PerMaterialSize = buffer.m_Size;
    else if (runtime.m_PerMaterialSize != buffer.m_Size)
    {
        builder.SetReason(kBatchingPerMaterialSizesDiffer);
        return;
    }
    if (bindings.perMaterialBufferSlot < 0)
        bindings.perMaterialBufferSlot = buffer.m_BindIndex;
    for (const ValueParameter& member : buffer.m_ValueParams)
    {
        // The first declaration of a name wins: its offset, kind and type stand for later
        // variants, which also skip the checks below.
        if (HasPerMaterialMember(runtime, member.m_NameIndex))
            continue;
        // A declared property must have the same kind in the buffer: a vector property (1) read as
        // a float (0) sets a reason. An undeclared member passes only if its name is a pass value
        // or an object id.
        if (defaults != nullptr && defaults->HasProperty(member.m_NameIndex))
        {
            if (DeclaredKind(*defaults, member.m_NameIndex) != MemberKind(member))
                builder.SetReason(kBatchingPerMaterialKind);
        }
        else if (!IsPassValueOrObjectIdName(NameOf(member.m_NameIndex)))
            builder.SetReason(kBatchingUnknownPerMaterialMember);
        // The byte size is worked out from the full 64-bit count and limited afterwards. With
        // 4-byte components, a 4 by 4 matrix has 16 components and takes 64 bytes.
        const int64_t components = ComponentCount(member);
        runtime.m_PerMaterialMembers.push_back(
            PerMaterialMember{member.m_NameIndex, MemberKind(member), member.m_Index, Clamped(components),
                              Clamped(components * GetConstantBufferComponentSize(member.m_Type)), member.m_Type});
    }
}

void AnalyseConstantBuffers(ShaderImpl& runtime, PerDrawLayoutBuilder& builder, VariantBatchingBindings& bindings,
                            const GpuProgramParameters& parameters)
{
    const ShaderPropertySheet* defaults = runtime.GetDefaultProperties();
    for (const ConstantBufferParameter& buffer : parameters.GetConstantBuffers())
    {
        // This name test and the one for the per-draw buffer are independent, so the per-material
        // buffer also goes through the built-in-name and instancing checks below.
        if (IsNamed(buffer.m_NameIndex, "TevraPerMaterial"))
            AnalysePerMaterialBuffer(runtime, builder, bindings, buffer);
        else
        {
            for (const ValueParameter& member : buffer.m_ValueParams)
            {
                // One material property in the wrong buffer is enough, so the scan ends at the
                // first.
                if (IsProperty(defaults, member.m_NameIndex))
                {
                    builder.SetReason(kBatchingMaterialOutsidePerMaterial);
                    break;
                }
            }
        }
        if (IsNamed(buffer.m_NameIndex, "TevraPerDraw"))
        {
            builder.BeginBuffer(buffer.m_Size);
            for (const ValueParameter& member : buffer.m_ValueParams)
            {
                // Only a matrix brings several rows into the layout; anything else counts as one
                // row, whatever its row count says.
                const int rows = member.m_IsMatrix ? member.m_RowCount : 1;
                builder.AddMember({member.m_NameIndex, member.m_Index, rows, member.m_ColCount, member.m_Type});
            }
            if (bindings.perDrawBufferSlot < 0)
                bindings.perDrawBufferSlot = buffer.m_BindIndex;
        }
        else
        {
            for (const ValueParameter& member : buffer.m_ValueParams)
            {
                if (IsBuiltinPerDrawName(NameOf(member.m_NameIndex)))
                    builder.SetReason(kBatchingBuiltinOutsidePerDraw);
            }
        }
        int32_t structSize = 0;
        const uint32_t mask = CheckInstancingPerDrawBuffer(buffer, structSize);
        // A zero mask leaves the instancing bindings untouched. The runtime's mask collects the
        // bits found anywhere in the shader, so masks 1 and 4 make 5.
        if (mask != 0)
        {
            if (bindings.instancingBufferSlot < 0)
                bindings.instancingBufferSlot = buffer.m_BindIndex;
            bindings.instancingMask = mask;
            bindings.instancingStructSize = structSize;
            runtime.m_InstancingMask |= mask;
        }
    }
}

// The object matrices are bound apart from the buffers' members: a program that reads them must
// read them from "TevraPerDraw", where they join its layout at their offsets.
void AnalyseBuiltinMatrices(PerDrawLayoutBuilder& builder, const GpuProgramParameters& parameters)
{
    static constexpr const char* kObjectMatrices[] = {"tevra_ObjectToWorld", "tevra_WorldToObject"};
    for (int slot = 0; slot < 2; ++slot)
    {
        const BuiltinMatrixParameter& matrix = parameters.GetBuiltinMatrixParam(slot);
        // A negative location means that the program does not read this matrix, which is no
        // obstacle.
        if (matrix.location < 0)
            continue;
        const int32_t buffer = matrix.constantBufferIndex;
        // The range is tested before the index is used as a subscript; an index outside the buffer
        // list is treated like a matrix read from the wrong buffer.
        if (buffer < 0 || buffer >= int32_t(parameters.GetConstantBuffers().size()) ||
            !IsNamed(parameters.GetConstantBuffers()[size_t(buffer)].m_NameIndex, "TevraPerDraw"))
        {
            builder.SetReason(kBatchingBuiltinOutsidePerDraw);
            continue;
        }
        builder.AddMember({FastPropertyName::FromName(kObjectMatrices[slot]).index, matrix.location, matrix.rows,
                           matrix.columns, 0});
    }
}

void AnalyseVariant(ShaderImpl& runtime, SubShaderAnalysis& analysis, ShaderSubProgram& variant, int stage)
{
    // The slots are filled only while negative and the texture count is added to, so values from
    // an earlier analysis have to go first.
    variant.m_Batching.Reset();
    const ShaderPropertySheet* defaults = runtime.GetDefaultProperties();
    const GpuProgramParameters& parameters = variant.m_Parameters;
    AnalyseTextures(runtime, analysis, variant, stage);
    AnalyseConstantBuffers(runtime, analysis.builder, variant.m_Batching, parameters);
    // Follows the constant buffers, because that step calls BeginBuffer for the layout which the
    // matrices join.
    AnalyseBuiltinMatrices(analysis.builder, parameters);
    for (const BufferParameter& buffer : parameters.GetBufferParams())
    {
        // A material property bound as a buffer here, or as a writable one below, does not come
        // from the per-material constant buffer, so either sets the same reason.
        if (IsProperty(defaults, buffer.m_NameIndex))
            analysis.builder.SetReason(kBatchingMaterialAsBuffer);
    }
    for (const UAVParameter& buffer : parameters.GetUAVParams())
    {
        if (IsProperty(defaults, buffer.m_NameIndex))
            analysis.builder.SetReason(kBatchingMaterialAsBuffer);
    }
}
} // namespace

void AnalyseShaderBatching(ShaderImpl& runtime)
{
    // All shader-wide results are reset, so the analysis can run again on the same shader. The -1
    // marks the size as not yet known.
    runtime.m_PerMaterialSize = -1;
    runtime.m_PerMaterialMembers.clear();
    runtime.m_PerMaterialTextures.clear();
    runtime.m_InstancingMask = 0;
    runtime.m_AnyBatchingCompatible = false;
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        SubShader& sub = runtime.GetSubShader(s);
        // Written before the variants are visited, so a refused sub-shader ends with an empty
        // layout and not with one from an earlier run.
        sub.m_PerDrawLayout = PerDrawLayout();
        sub.m_BatchingReason = kBatchingNotAnalysed;
        // A fresh builder for each sub-shader keeps the obstacles of one from counting against the
        // next, although the per-material size found so far does carry over.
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
        // With no variants visited, nothing could have been reported, so the lack of a result has
        // to be stated explicitly.
        if (analysis.variants == 0)
            analysis.builder.SetReason(kBatchingNotAnalysed);
        // The reason is read only after this call, so that an obstacle raised while finishing
        // counts too.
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
    // Offsets 16, 0, 16 become 0, 16, 16, the equal ones staying in the order found. This waits
    // until all sub-shaders are done. Members are looked up by name above, so they may move, but
    // the per-material texture list has to keep its order because the variants' bindings hold
    // positions in it.
    std::stable_sort(runtime.m_PerMaterialMembers.begin(), runtime.m_PerMaterialMembers.end(),
                     [](const PerMaterialMember& a, const PerMaterialMember& b) { return a.offset < b.offset; });
}
