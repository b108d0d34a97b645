/*
 * Defines how the records of a shader are laid out in stored data, and ties the numbers stored for
 * names to their texts in memory. A record's Transfer is one template for reading and writing, and
 * the order of its calls is the stored order. SerializedShader leads down to sub-shaders, passes,
 * programs, sub-programs and their parameters. Named parameter records store an index into the
 * name table of their pass, not the text. So WriteStoredKeywordAndNameTables has to run before a
 * pass is written, and ReadStoredKeywordAndNameTables after it was read.
 */
#include "Runtime/Shaders/SerializedShader.h"
#include <type_traits>
#include <utility>
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ShaderTags.h"

template <>
struct SerializeTraits<ShaderBindChannel>
{
    static constexpr size_t kMinStoredSize = 2;
    static const char* GetTypeString() { return "ShaderBindChannel"; }

    template <class TransferFunction>
    static void Transfer(ShaderBindChannel& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.source, "source");
        transfer.Transfer(data.target, "target");
    }
};

namespace
{
// True for the reader that can ask about stored versions and absent fields. Upgrades of old
// layouts sit behind this test, so BinaryRead expects data in the current layout.
template <class TransferFunction>
inline constexpr bool kIsTypeTreeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
template <class TransferFunction>
inline constexpr bool kIsTypeTreeGenerate = std::is_same_v<TransferFunction, TypeTreeGenerate>;

// Announces the layout version before the first field is visited. For a transfer type without
// SetVersion this does nothing, and the casts to void keep the unused parameters from raising
// warnings.
template <class TransferFunction>
void DeclareVersion(TransferFunction& transfer, int16_t version)
{
    if constexpr (requires { transfer.SetVersion(version); })
        transfer.SetVersion(version);
    else
        (void)transfer, (void)version;
}

// Used for lists and lone bools, whose stored size need not end on an alignment boundary. The
// padding is part of the layout, so dropping or adding an Align shifts what a plain binary read
// finds after it.
template <class TransferFunction, class T>
void TransferAligned(TransferFunction& transfer, T& data, const char* name)
{
    transfer.Transfer(data, name);
    transfer.Align();
}

// A 32-bit member stored as one signed byte: sign-extended on reading, and left holding the byte
// it was stored as on writing.
template <class TransferFunction>
void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    // Values from -128 to 127 survive. 200 does not: its low byte reads as -56, which is stored
    // and then also put back into the member.
    int8_t stored = static_cast<int8_t>(value);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
        value = stored;
}

// A property name stored as its text. An empty stored name is a constant (-1), as is the text
// "<noninit>" that a value without property is written with.
template <class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, FastPropertyName& name, const char* field)
{
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        core::string text(name.GetName(), kMemString);
        transfer.Transfer(text, field);
        if constexpr (TransferFunction::IsReading())
        {
            // Text equal to the present name leaves the index alone and saves the lookup. A value
            // that starts at -1 and reads "<noninit>" therefore stays at -1.
            if (text.empty())
                name.index = FastPropertyName::kNotInitialized;
            else if (text != name.GetName())
                name = FastPropertyName::FromName(text.c_str());
        }
    }
}

// A sorted map stored as "map": an "Array" of pairs named "data", held here as a list of pairs.
template <class Pairs, class TransferFunction>
void TransferPairs(TransferFunction& transfer, Pairs& pairs, const char* name)
{
    // Only the shape is declared: one default pair stands for the element type, and the caller's
    // pairs are not looked at.
    if constexpr (kIsTypeTreeGenerate<TransferFunction>)
    {
        transfer.BeginTransfer(name, "map", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        typename Pairs::value_type element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsTypeTreeRead<TransferFunction>)
        transfer.TransferIgnoringStoredType(pairs, name);
    else
        transfer.Transfer(pairs, name);
}

// A list, not a map, so that a repeated name survives the read and the caller decides which value
// it keeps.
typedef std::vector<std::pair<core::string, core::string>> TextPairs;
typedef std::vector<std::pair<core::string, int32_t>> NameIndexPairs;

// Calls visit for the sub-programs stage by stage. With maskOnly, a stage counts only if its bit
// is set in m_ProgramMask: mask 6, binary 110, lets stages 1 and 2 through. The order matters when
// names are collected, because it is the order in which they reach the table.
template <class Program>
void ForEachSubProgram(SerializedPass& pass, bool maskOnly, Program&& visit)
{
    for (int stage = 0; stage < kProgramSlotCount; ++stage)
    {
        if (maskOnly && (pass.m_ProgramMask & (1u << stage)) == 0)
            continue;
        for (SerializedSubProgram& sub : pass.m_Programs[stage].m_SubPrograms)
            visit(sub);
    }
}
} // namespace

template <class TransferFunction>
void SerializedShaderFloatValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(val, "val");
    TransferPropertyName(transfer, name, "name");
}

template <class TransferFunction>
void SerializedShaderVectorValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    TransferPropertyName(transfer, name, "name");
}

template <class TransferFunction>
void SerializedStencilOp::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(pass, "pass");
    transfer.Transfer(fail, "fail");
    transfer.Transfer(zFail, "zFail");
    transfer.Transfer(comp, "comp");
}

// The blend settings of one render target. SerializedShaderState repeats these seven names to read
// its first layout, where they were fields of the state itself.
template <class TransferFunction>
void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(srcBlend, "srcBlend");
    transfer.Transfer(destBlend, "destBlend");
    transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
    transfer.Transfer(destBlendAlpha, "destBlendAlpha");
    transfer.Transfer(blendOp, "blendOp");
    transfer.Transfer(blendOpAlpha, "blendOpAlpha");
    transfer.Transfer(colMask, "colMask");
}

// In memory a tag is a pair of IDs handed out by ShaderTags; stored it is a pair of texts, so the
// data does not depend on the numbers. Reading adds to the tags present and replaces the value of
// an ID it meets again.
template <class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return;
    else if constexpr (TransferFunction::IsReading())
    {
        TextPairs stored;
        TransferPairs(transfer, stored, "tags");
        // A repeated name keeps its first value; names that fold to one ID take the later pair.
        std::map<core::string, core::string> texts;
        for (const auto& pair : stored)
            texts.emplace(pair.first, pair.second);
        for (const auto& pair : texts)
            tags[ShaderTags::GetTagID(pair.first)] = ShaderTags::GetTagID(pair.second);
    }
    else
    {
        // The ordered map sorts the tags by text, so the output does not follow the order of the
        // IDs. When only the layout is described it stays empty.
        std::map<core::string, core::string> texts;
        if constexpr (TransferFunction::IsWriting())
        {
            for (const auto& entry : tags)
                texts[ShaderTags::GetTagName(entry.first)] = ShaderTags::GetTagName(entry.second);
        }
        TextPairs pairs(texts.begin(), texts.end());
        TransferPairs(transfer, pairs, "tags");
    }
}

template <class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    // The position in this table is the render target, so rtBlend[3] is stored as "rtBlend3". Each
    // of the kRenderTargetCount targets needs a name here.
    static const char* const kBlendNames[kRenderTargetCount] = {"rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3",
                                                                "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
    DeclareVersion(transfer, 2);
    transfer.Transfer(m_Name, "m_Name");
    for (int i = 0; i < kRenderTargetCount; ++i)
        transfer.Transfer(rtBlend[i], kBlendNames[i]);
    TransferAligned(transfer, rtSeparateBlend, "rtSeparateBlend");
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // The first layout had one blend state for the whole pass.
        if (transfer.IsOldVersion(1))
        {
            // The single old state goes to target 0, and the separate flag is cleared because the
            // old data has no settings for the other targets.
            SerializedShaderRTBlendState& blend = rtBlend[0];
            transfer.Transfer(blend.srcBlend, "srcBlend");
            transfer.Transfer(blend.destBlend, "destBlend");
            transfer.Transfer(blend.srcBlendAlpha, "srcBlendAlpha");
            transfer.Transfer(blend.destBlendAlpha, "destBlendAlpha");
            transfer.Transfer(blend.blendOp, "blendOp");
            transfer.Transfer(blend.blendOpAlpha, "blendOpAlpha");
            transfer.Transfer(blend.colMask, "colMask");
            rtSeparateBlend = false;
        }
    }
    transfer.Transfer(zClip, "zClip");
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    TransferAligned(transfer, lighting, "lighting");
}

template <class TransferFunction>
void ParserBindChannels::Transfer(TransferFunction& transfer)
{
    TransferAligned(transfer, m_Channels, "m_Channels");
    transfer.Align();
    // The map is unsigned in memory and stored as a signed 32-bit integer. The casts keep the
    // bits: 0x80000001 is stored as -2147483647 and comes back as 0x80000001.
    int32_t sourceMap = static_cast<int32_t>(m_SourceMap);
    transfer.Transfer(sourceMap, "m_SourceMap");
    m_SourceMap = static_cast<uint32_t>(sourceMap);
}

// m_NameText is not stored. The index is all that goes into the data, and FindName brings the text
// back from the table of the pass.
template <class TransferFunction>
void SerializedSubProgram::VectorParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferAsSInt8(transfer, m_Type, "m_Type");
    transfer.Transfer(m_Dim, "m_Dim");
    transfer.Align();
}

template <class TransferFunction>
void SerializedSubProgram::MatrixParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferAsSInt8(transfer, m_Type, "m_Type");
    transfer.Transfer(m_RowCount, "m_RowCount");
    transfer.Align();
}

template <class TransferFunction>
void SerializedSubProgram::TextureParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
    transfer.Transfer(m_MultiSampled, "m_MultiSampled");
    TransferAsSInt8(transfer, m_Dim, "m_Dim");
    transfer.Align();
}

template <class TransferFunction>
void SerializedSubProgram::BufferBinding::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
}

template <class TransferFunction>
void SerializedSubProgram::StructParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    transfer.Transfer(m_StructSize, "m_StructSize");
    TransferAligned(transfer, m_VectorMembers, "m_VectorMembers");
    TransferAligned(transfer, m_MatrixMembers, "m_MatrixMembers");
}

// Matrices come before vectors here, the reverse of the order in the sub-program. A plain binary
// read goes by position, so making the two orders alike would break stored data.
template <class TransferFunction>
void SerializedSubProgram::ConstantBuffer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    TransferAligned(transfer, m_MatrixParams, "m_MatrixParams");
    TransferAligned(transfer, m_VectorParams, "m_VectorParams");
    TransferAligned(transfer, m_StructParams, "m_StructParams");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction>
void SerializedSubProgram::UAVParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
}

// The one parameter record here without a name index, which is why ForEachNamedRecord passes
// m_Samplers by.
template <class TransferFunction>
void SerializedSubProgram::SamplerParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

// Sets aside room for the first few parameters; the lists stay empty. The numbers are not limits,
// as a longer list grows by itself.
SerializedSubProgram::SerializedSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

template <class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    DeclareVersion(transfer, 3);
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    // A run-time flag, since the stored version is known only while reading. Transfer types other
    // than SafeBinaryRead take the branch with two lists.
    bool keywordsRead = false;
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Before local keywords there was one list, of global keywords.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            TransferAligned(transfer, m_GlobalKeywordIndices, "m_KeywordIndices");
            keywordsRead = true;
        }
    }
    if (!keywordsRead)
    {
        TransferAligned(transfer, m_GlobalKeywordIndices, "m_GlobalKeywordIndices");
        TransferAligned(transfer, m_LocalKeywordIndices, "m_LocalKeywordIndices");
    }
    TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    TransferAligned(transfer, m_VectorParams, "m_VectorParams");
    TransferAligned(transfer, m_MatrixParams, "m_MatrixParams");
    TransferAligned(transfer, m_TextureParams, "m_TextureParams");
    TransferAligned(transfer, m_BufferParams, "m_BufferParams");
    TransferAligned(transfer, m_ConstantBuffers, "m_ConstantBuffers");
    TransferAligned(transfer, m_ConstantBufferBindings, "m_ConstantBufferBindings");
    TransferAligned(transfer, m_UAVParams, "m_UAVParams");
    TransferAligned(transfer, m_Samplers, "m_Samplers");
    transfer.Transfer(m_ShaderRequirements, "m_ShaderRequirements");
}

template <class TransferFunction>
void SerializedProgram::Transfer(TransferFunction& transfer)
{
    TransferAligned(transfer, m_SubPrograms, "m_SubPrograms");
}

template <class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    // Slot 0 has no field name: the loop below starts at kProgramSlotVertex, so what slot 0 holds
    // is not stored.
    static const char* const kProgramNames[kProgramSlotCount] = {nullptr,      "progVertex", "progFragment",
                                                                "progGeometry", "progHull", "progDomain"};
    if constexpr (!TransferFunction::IsRemapping())
    {
        // The name table goes first, as pairs of text and index. Writing takes it as it stands, so
        // it must have been filled beforehand; describing the layout passes an empty list.
        NameIndexPairs pairs;
        if constexpr (TransferFunction::IsWriting())
            pairs.assign(m_NameIndices.GetIndices().begin(), m_NameIndices.GetIndices().end());
        TransferPairs(transfer, pairs, "m_NameIndices");
        if constexpr (TransferFunction::IsReading())
        {
            // A repeated name keeps the first integer read.
            m_NameIndices.Clear();
            // The pairs go into the index map directly, not through Add, because the stored
            // numbers must be kept: the records refer to them.
            for (const auto& pair : pairs)
                m_NameIndices.GetIndices().emplace(pair.first, pair.second);
        }
    }
    int32_t type = m_Type;
    transfer.Transfer(type, "m_Type");
    m_Type = static_cast<SerializedPassType>(type);
    transfer.Transfer(m_State, "m_State");
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    for (int stage = kProgramSlotVertex; stage < kProgramSlotCount; ++stage)
        transfer.Transfer(m_Programs[stage], kProgramNames[stage]);
    transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Passes stored before procedural instancing number their vertex channels the old way.
        if (!transfer.TransferIfStored(m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant", false))
        {
            // Runs after the programs were read, since it rewrites their channels in place. The
            // mask is not consulted, so sub-programs of stages outside it are converted too.
            ForEachSubProgram(*this, false, [](SerializedSubProgram& sub) {
                int32_t sourceMap = static_cast<int32_t>(sub.m_Channels.m_SourceMap);
                UpgradeStoredChannelBindings(sourceMap, sub.m_Channels.m_Channels.data(),
                                             sub.m_Channels.m_Channels.size());
                sub.m_Channels.m_SourceMap = static_cast<uint32_t>(sourceMap);
                // Not among the stored fields of a sub-program: it marks in memory that the
                // channels here were converted.
                sub.m_OverrideBlobChannels = true;
            });
        }
    }
    else
        transfer.Transfer(m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant");
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_TextureName, "m_TextureName");
    transfer.Transfer(m_Tags, "m_Tags");
}

template <class TransferFunction>
void SerializedSubShader::Transfer(TransferFunction& transfer)
{
    TransferAligned(transfer, m_Passes, "m_Passes");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
}

template <class TransferFunction>
void SerializedTextureProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DefaultName, "m_DefaultName");
    transfer.Transfer(m_TexDim, "m_TexDim");
}

template <class TransferFunction>
void SerializedProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Description, "m_Description");
    TransferAligned(transfer, m_Attributes, "m_Attributes");
    int32_t type = m_Type;
    transfer.Transfer(type, "m_Type");
    m_Type = static_cast<Type>(type);
    transfer.Transfer(m_Flags, "m_Flags");
    // Four separate fields with the brackets as part of their names, not an array with a size. A
    // reader that matches by name needs exactly these texts.
    transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
    transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
    transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
    transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
    transfer.Transfer(m_DefTexture, "m_DefTexture");
}

template <class TransferFunction>
void SerializedProperties::Transfer(TransferFunction& transfer)
{
    TransferAligned(transfer, m_Props, "m_Props");
}

template <class TransferFunction>
void SerializedShaderDependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(from, "from");
    transfer.Transfer(to, "to");
}

// The root of the stored tree: the transfer of a whole shader starts here and descends through
// m_SubShaders. Fields such as m_FallbackName are transferred directly and do not use the name
// tables of the passes.
template <class TransferFunction>
void SerializedShader::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PropInfo, "m_PropInfo");
    TransferAligned(transfer, m_SubShaders, "m_SubShaders");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
    transfer.Transfer(m_FallbackName, "m_FallbackName");
    TransferAligned(transfer, m_Dependencies, "m_Dependencies");
    TransferAligned(transfer, m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
}

// The Transfer bodies live in this source file, so code elsewhere links to the instances made
// here. A new record needs a line below, and a new transfer type a line in the macro.
#define INSTANTIATE_SHADER_RECORD(Record) \
    template void Record::Transfer<TypeTreeGenerate>(TypeTreeGenerate&); \
    template void Record::Transfer<SafeBinaryRead>(SafeBinaryRead&); \
    template void Record::Transfer<BinaryRead>(BinaryRead&); \
    template void Record::Transfer<BinaryWrite>(BinaryWrite&); \
    template void Record::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);

INSTANTIATE_SHADER_RECORD(SerializedShaderFloatValue)
INSTANTIATE_SHADER_RECORD(SerializedShaderVectorValue)
INSTANTIATE_SHADER_RECORD(SerializedStencilOp)
INSTANTIATE_SHADER_RECORD(SerializedShaderRTBlendState)
INSTANTIATE_SHADER_RECORD(SerializedTagMap)
INSTANTIATE_SHADER_RECORD(SerializedShaderState)
INSTANTIATE_SHADER_RECORD(ParserBindChannels)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::VectorParameter)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::MatrixParameter)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::TextureParameter)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::BufferBinding)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::StructParameter)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::ConstantBuffer)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::UAVParameter)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram::SamplerParameter)
INSTANTIATE_SHADER_RECORD(SerializedSubProgram)
INSTANTIATE_SHADER_RECORD(SerializedProgram)
INSTANTIATE_SHADER_RECORD(SerializedPass)
INSTANTIATE_SHADER_RECORD(SerializedSubShader)
INSTANTIATE_SHADER_RECORD(SerializedTextureProperty)
INSTANTIATE_SHADER_RECORD(SerializedProperty)
INSTANTIATE_SHADER_RECORD(SerializedProperties)
INSTANTIATE_SHADER_RECORD(SerializedShaderDependency)
INSTANTIATE_SHADER_RECORD(SerializedShader)

namespace
{
// An empty text gets -1 and does not enter the table; FindName takes -1 as having no name. The
// index is left in the record, ready for Transfer.
template <class Record>
void AddName(StoredNameTable& table, Record& record)
{
    record.m_NameIndex = record.m_NameText.empty() ? -1 : table.Add(record.m_NameText.c_str());
}

template <class Record>
void FindName(const StoredNameLookup& names, Record& record)
{
    if (record.m_NameIndex == -1)
        return;
    // An index that the table does not know leaves the text as it was.
    if (const char* name = names.Find(record.m_NameIndex))
        record.m_NameText = name;
}

// Calls visit for the records that have m_NameIndex and m_NameText, nested ones included. Visit
// receives different types and must therefore be generic. Writing and reading share this walk, so
// a new list of named records needs a loop here to have its names stored and restored.
template <class Visit>
void ForEachNamedRecord(SerializedSubProgram& sub, Visit&& visit)
{
    for (SerializedSubProgram::VectorParameter& p : sub.m_VectorParams)
        visit(p);
    for (SerializedSubProgram::MatrixParameter& p : sub.m_MatrixParams)
        visit(p);
    for (SerializedSubProgram::TextureParameter& p : sub.m_TextureParams)
        visit(p);
    for (SerializedSubProgram::UAVParameter& p : sub.m_UAVParams)
        visit(p);
    // The buffers' own names go first, their members' names in a second round. For buffers A with
    // member a and B with member b the order is A, B, a, b.
    for (SerializedSubProgram::ConstantBuffer& buffer : sub.m_ConstantBuffers)
        visit(buffer);
    for (SerializedSubProgram::ConstantBuffer& buffer : sub.m_ConstantBuffers)
    {
        for (SerializedSubProgram::MatrixParameter& p : buffer.m_MatrixParams)
            visit(p);
        for (SerializedSubProgram::VectorParameter& p : buffer.m_VectorParams)
            visit(p);
        for (SerializedSubProgram::StructParameter& s : buffer.m_StructParams)
        {
            visit(s);
            for (SerializedSubProgram::VectorParameter& p : s.m_VectorMembers)
                visit(p);
            for (SerializedSubProgram::MatrixParameter& p : s.m_MatrixMembers)
                visit(p);
        }
    }
    for (SerializedSubProgram::BufferBinding& p : sub.m_ConstantBufferBindings)
        visit(p);
    for (SerializedSubProgram::BufferBinding& p : sub.m_BufferParams)
        visit(p);
}
} // namespace

// Builds the name table of the pass anew and gives records and keywords their indices into it.
// m_ProgramMask must be final by then, because sub-programs of stages outside the mask are not
// visited.
void WriteStoredKeywordAndNameTables(SerializedPass& pass, const ShaderLocalKeywordSpace& space)
{
    StoredNameTable& table = pass.m_NameIndices;
    table.Clear();
    ForEachSubProgram(pass, true, [&](SerializedSubProgram& sub) {
        ForEachNamedRecord(sub, [&](auto& record) { AddName(table, record); });
        // Keywords share the table with the parameter names and come after those of the same
        // sub-program.
        WriteStoredKeywordIndices(table, space, sub.m_KeywordSet, sub.m_GlobalKeywordIndices,
                                  sub.m_LocalKeywordIndices);
    });
}

// The reverse walk: indices become texts again, and the keyword indices are resolved into
// m_KeywordSet. Stages outside the mask are left alone, as in writing.
void ReadStoredKeywordAndNameTables(SerializedPass& pass, ShaderLocalKeywordSpace& space)
{
    const StoredNameLookup names(pass.m_NameIndices);
    ForEachSubProgram(pass, true, [&](SerializedSubProgram& sub) {
        ForEachNamedRecord(sub, [&](auto& record) { FindName(names, record); });
        // The keyword space is not const here as it is in writing, so resolving keywords may
        // change it.
        ReadStoredKeywordIndices(names, space, sub.m_GlobalKeywordIndices, sub.m_LocalKeywordIndices,
                                 sub.m_KeywordSet);
    });
}
