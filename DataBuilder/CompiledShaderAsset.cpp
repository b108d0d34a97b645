/*
 * Converts a compiled shader description into the engine's serialized form and stored programs,
 * and links finished shaders to one another by instance ID. The conversion goes from the blob's
 * directory through properties and subshaders to passes and their variants, with the ToStored
 * overloads translating single values. Variants are checked against the decompressed parts and
 * create their keywords in the shader's keyword space, from which each pass's tables are then
 * written. A refusal travels up through the return values with its reason in error. Linking is a
 * separate step, because it needs the complete list of shaders.
 */
#include "DataBuilder/CompiledShaderAsset.h"
#include <algorithm>
#include "DataBuilder/ShaderAssetFile.h"
#include "DataBuilder/ShaderSource.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// The number is kept even when a name is given: a value of 2 named "_Cull" stores both.
SerializedShaderFloatValue ToStored(const ShaderSourceFloatValue& value)
{
    SerializedShaderFloatValue stored(value.val);
    // An empty name keeps the value a constant.
    if (!value.name.empty())
        stored.name.Init(value.name.c_str());
    return stored;
}

SerializedStencilOp ToStored(const ShaderSourceStencilOp& op)
{
    SerializedStencilOp stored;
    stored.pass = ToStored(op.pass);
    stored.fail = ToStored(op.fail);
    stored.zFail = ToStored(op.zFail);
    stored.comp = ToStored(op.comp);
    return stored;
}

// Names and values both become tag IDs, so the stored map holds no text. Should two names give the
// same ID, the later one in the source's order replaces the earlier.
SerializedTagMap ToStored(const ShaderSourceTagMap& tags)
{
    SerializedTagMap stored;
    for (const auto& [name, value] : tags)
        stored.tags[ShaderTags::GetTagID(name.c_str())] = ShaderTags::GetTagID(value.c_str());
    return stored;
}

// Writes into an existing state, so a field that is not assigned here keeps whatever the caller's
// state held; ConvertPass hands over one that was just made.
void ConvertState(const ShaderSourceState& source, SerializedShaderState& state)
{
    state.m_Name = source.m_Name.c_str();
    // The bound is the engine's render target count, so the source's rtBlend must have at least
    // that many entries.
    for (int i = 0; i < SerializedShaderState::kRenderTargetCount; ++i)
    {
        const ShaderSourceRTBlendState& blend = source.rtBlend[i];
        SerializedShaderRTBlendState& stored = state.rtBlend[i];
        stored.srcBlend = ToStored(blend.srcBlend);
        stored.destBlend = ToStored(blend.destBlend);
        stored.srcBlendAlpha = ToStored(blend.srcBlendAlpha);
        stored.destBlendAlpha = ToStored(blend.destBlendAlpha);
        stored.blendOp = ToStored(blend.blendOp);
        stored.blendOpAlpha = ToStored(blend.blendOpAlpha);
        stored.colMask = ToStored(blend.colMask);
    }
    state.rtSeparateBlend = source.rtSeparateBlend;
    state.zClip = ToStored(source.zClip);
    state.zTest = ToStored(source.zTest);
    state.zWrite = ToStored(source.zWrite);
    state.culling = ToStored(source.culling);
    state.offsetFactor = ToStored(source.offsetFactor);
    state.offsetUnits = ToStored(source.offsetUnits);
    state.alphaToMask = ToStored(source.alphaToMask);
    state.stencilOp = ToStored(source.stencilOp);
    state.stencilOpFront = ToStored(source.stencilOpFront);
    state.stencilOpBack = ToStored(source.stencilOpBack);
    state.stencilReadMask = ToStored(source.stencilReadMask);
    state.stencilWriteMask = ToStored(source.stencilWriteMask);
    state.stencilRef = ToStored(source.stencilRef);
    // Fog is not authored: the values a new state has (no fog values, fog mode -1) are kept.
    state.gpuProgramID = source.gpuProgramID;
    state.m_Tags = ToStored(source.m_Tags);
    state.m_LOD = source.m_LOD;
    state.lighting = source.lighting;
}

// The entry count of the decompressed part of a platform, or -1 when the shader has no such part.
int64_t EntryCountOfPlatform(const ShaderSourceCompiled& compiled, uint32_t platform)
{
    for (size_t i = 0; i < compiled.platforms.size(); ++i)
    {
        if (compiled.platforms[i] != platform)
            continue;
        // A listed platform with no part, or with one too short to hold a count, has 0 entries.
        // Any blob index is then refused just as for an unlisted platform, but the -1 result stays
        // reserved for the latter.
        if (i >= compiled.decompressedParts.size() || compiled.decompressedParts[i].size() < 4)
            return 0;
        const std::vector<uint8_t>& part = compiled.decompressedParts[i];
        // The part starts with its entry count, lowest byte first: 05 01 00 00 is 5 + 256 = 261.
        // Widening to 64 bits before the shifts keeps a top byte of 0x80 or more from turning the
        // count negative and being taken for a missing platform.
        return int64_t(part[0]) | int64_t(part[1]) << 8 | int64_t(part[2]) << 16 | int64_t(part[3]) << 24;
    }
    return -1;
}

// Fills one variant and creates its keywords in space. On failure sub stays partly filled and the
// keywords created so far remain in space, so the caller has to give up the whole shader.
bool ConvertSubProgram(const ShaderSourceCompiled& compiled, const ShaderSourceSubProgram& source,
                       ShaderLocalKeywordSpace& space, SerializedSubProgram& sub, std::string& error)
{
    // A variant marked as having no blob entry skips the check and keeps the marker as its index.
    if (source.m_BlobIndex != SerializedSubProgram::kNoBlobIndex)
    {
        const int64_t entries = EntryCountOfPlatform(compiled, source.platform);
        // Indices count from zero: with 3 entries, 2 is accepted and 3 is refused.
        if (entries < 0 || source.m_BlobIndex >= entries)
        {
            error = "a variant names program entry " + std::to_string(source.m_BlobIndex) + " of platform " +
                    std::to_string(source.platform) + ", which the programs do not hold";
            return false;
        }
    }
    sub.m_BlobIndex = source.m_BlobIndex;
    sub.m_GpuProgramType = source.m_GpuProgramType;
    sub.m_ShaderHardwareTier = source.m_ShaderHardwareTier;
    sub.m_ShaderRequirements = source.m_ShaderRequirements;
    for (const ShaderSourceBindChannel& channel : source.m_Channels.m_Channels)
    {
        ShaderBindChannel& stored = sub.m_Channels.m_Channels.emplace_back();
        stored.source = channel.source;
        stored.target = channel.target;
    }
    sub.m_Channels.m_SourceMap = static_cast<uint32_t>(source.m_Channels.m_SourceMap);
    // The set is emptied first, so that it holds just the keywords enabled by the two loops below.
    sub.m_KeywordSet.Reset();
    for (const std::string& name : source.m_GlobalKeywords)
    {
        // Without a global map the index is -1, so a variant with global keywords is refused,
        // while one with none passes even then.
        const int32_t index = space.globalMap != nullptr ? space.globalMap->Create(name.c_str()) : -1;
        if (index < 0)
        {
            error = "the global keyword '" + name + "' cannot be created";
            return false;
        }
        sub.m_KeywordSet.Enable(index);
    }
    for (const std::string& name : source.m_LocalKeywords)
    {
        // Local indices are enabled in the same set as the global ones, so the set alone does not
        // record which list a keyword came from.
        const int32_t index = space.localMap.Create(name.c_str());
        if (index < 0)
        {
            error = "the local keyword '" + name + "' cannot be created";
            return false;
        }
        sub.m_KeywordSet.Enable(index);
    }
    return true;
}

bool ConvertPass(const ShaderSourceCompiled& compiled, const ShaderSourcePass& source, ShaderLocalKeywordSpace& space,
                 SerializedPass& pass, std::string& error)
{
    // The number is carried over unchanged, so the source's pass types must be numbered as in
    // SerializedPassType.
    pass.m_Type = static_cast<SerializedPassType>(source.m_Type);
    ConvertState(source.m_State, pass.m_State);
    pass.m_ProgramMask = source.m_ProgramMask;
    // Just the vertex and fragment programs are carried over; nothing is added to the pass's other
    // program slots here.
    const std::pair<const ShaderSourceProgram*, int> stages[] = {{&source.progVertex, kProgramSlotVertex},
                                                                 {&source.progFragment, kProgramSlotFragment}};
    // This must come before the name and keyword tables are written at the end: converting the
    // variants creates the keywords that those tables are built from.
    for (const auto& [program, slot] : stages)
    {
        for (const ShaderSourceSubProgram& variant : program->m_SubPrograms)
        {
            // The variant is appended first and filled in place, so a failure leaves an unfinished
            // one at the end of the list.
            if (!ConvertSubProgram(compiled, variant, space, pass.m_Programs[slot].m_SubPrograms.emplace_back(),
                                   error))
                return false;
        }
    }
    pass.m_HasInstancingVariant = source.m_HasInstancingVariant;
    pass.m_HasProceduralInstancingVariant = source.m_HasProceduralInstancingVariant;
    pass.m_UseName = source.m_UseName.c_str();
    pass.m_Name = source.m_Name.c_str();
    pass.m_TextureName = source.m_TextureName.c_str();
    pass.m_Tags = ToStored(source.m_Tags);
    // The name table and the keyword integers as the engine writes them.
    WriteStoredKeywordAndNameTables(pass, space);
    return true;
}

// Checks the whole directory before copying anything, so a refusal leaves programs as it was.
bool ConvertPrograms(const ShaderSourceCompiled& compiled, StoredShaderPrograms& programs, std::string& error)
{
    const size_t parts = compiled.platforms.size();
    // The four arrays run in parallel: entry i of each describes part i. The loop below indexes
    // offsets and compressedLengths by the platform count, so it relies on this test.
    if (compiled.offsets.size() != parts || compiled.compressedLengths.size() != parts ||
        compiled.decompressedLengths.size() != parts)
    {
        error = "the program blob's directory arrays differ in length";
        return false;
    }
    for (size_t i = 0; i < parts; ++i)
    {
        // The sum is made in 64 bits, so an offset of 0xFFFFFFF0 with a length of 0x20 cannot wrap
        // round to 0x10 and pass. A part may end exactly at the blob's end: offset 60 with length
        // 40 fits a blob of 100 bytes.
        if (uint64_t(compiled.offsets[i]) + compiled.compressedLengths[i] > compiled.compressedBlob.size())
        {
            error = "program part " + std::to_string(i) + " lies outside the compressed blob";
            return false;
        }
    }
    programs.platforms.assign(compiled.platforms.begin(), compiled.platforms.end());
    programs.offsets.assign(compiled.offsets.begin(), compiled.offsets.end());
    programs.compressedLengths.assign(compiled.compressedLengths.begin(), compiled.compressedLengths.end());
    programs.decompressedLengths.assign(compiled.decompressedLengths.begin(), compiled.decompressedLengths.end());
    programs.compressedBlob.assign(compiled.compressedBlob.begin(), compiled.compressedBlob.end());
    return true;
}
} // namespace

bool ConvertCompiledShader(const ShaderSourceCompiled& compiled, ShaderLocalKeywordSpace& space,
                           SerializedShader& form, StoredShaderPrograms& programs, std::string& error)
{
    const ShaderSourceParsedForm& source = compiled.m_ParsedForm;
    // Both outputs start empty, so nothing from an earlier conversion is mixed in. After a failure
    // they may be partly filled and are not to be used.
    form = SerializedShader();
    programs = StoredShaderPrograms();
    // The programs go first: a bad directory is refused before any keyword has been created in
    // space.
    if (!ConvertPrograms(compiled, programs, error))
        return false;
    for (const ShaderSourceProperty& property : source.m_Props)
    {
        SerializedProperty& stored = form.m_PropInfo.m_Props.emplace_back();
        stored.m_Name = property.m_Name.c_str();
        stored.m_Description = property.m_Description.c_str();
        for (const std::string& attribute : property.m_Attributes)
            stored.m_Attributes.emplace_back(attribute.c_str());
        stored.m_Type = static_cast<SerializedProperty::Type>(property.m_Type);
        stored.m_Flags = property.m_Flags;
        // Copies as many values as the source array has, so the stored array must be at least as
        // long.
        std::copy(std::begin(property.m_DefValue), std::end(property.m_DefValue), stored.m_DefValue);
        stored.m_DefTexture.m_DefaultName = property.m_DefTexture.m_DefaultName.c_str();
        stored.m_DefTexture.m_TexDim = property.m_DefTexture.m_TexDim;
    }
    for (const ShaderSourceSubShader& subShader : source.m_SubShaders)
    {
        SerializedSubShader& stored = form.m_SubShaders.emplace_back();
        for (const ShaderSourcePass& pass : subShader.m_Passes)
        {
            if (!ConvertPass(compiled, pass, space, stored.m_Passes.emplace_back(), error))
            {
                // The inner reasons speak of a variant or a keyword without saying whose it is, so
                // the shader's name is put in front here.
                error = "shader '" + source.m_Name + "': " + error;
                return false;
            }
        }
        stored.m_Tags = ToStored(subShader.m_Tags);
        stored.m_LOD = subShader.m_LOD;
    }
    form.m_Name = source.m_Name.c_str();
    form.m_CustomEditorName = source.m_CustomEditorName.c_str();
    form.m_FallbackName = source.m_FallbackName.c_str();
    for (const ShaderSourceDependency& dependency : source.m_Dependencies)
    {
        SerializedShaderDependency& stored = form.m_Dependencies.emplace_back();
        stored.from = dependency.from.c_str();
        stored.to = dependency.to.c_str();
    }
    form.m_DisableNoSubshadersMessage = source.m_DisableNoSubshadersMessage;
    return true;
}

// The shader is made first because the conversion needs its own keyword space and form: the
// keyword indices in the variants have meaning only in that space.
Shader* CreateCompiledShaderToWrite(const ShaderSourceCompiled& compiled, std::string& error)
{
    Shader* shader = CreateShaderToWrite(compiled.m_ParsedForm.m_Name.c_str(), nullptr);
    StoredShaderPrograms programs;
    if (!ConvertCompiledShader(compiled, shader->GetKeywordSpace(), *shader->GetParsedForm(), programs, error))
    {
        // The shader is already registered at this point, so it is destroyed rather than left
        // behind half converted.
        DestroySingleObject(shader);
        return nullptr;
    }
    shader->SetStoredProgramsForWriting(programs);
    return shader;
}

std::vector<std::string> GetShadersNamedBy(const SerializedShader& form)
{
    std::vector<std::string> names;
    // Drops empty names, which is how a missing fallback disappears, and keeps a repeated name at
    // its first place. The search is linear, which suits short lists.
    auto add = [&](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    add(form.m_FallbackName.c_str());
    for (const SerializedShaderDependency& dependency : form.m_Dependencies)
        add(dependency.to.c_str());
    for (const SerializedSubShader& subShader : form.m_SubShaders)
    {
        for (const SerializedPass& pass : subShader.m_Passes)
        {
            if (pass.m_Type != kSerializedPassUse)
                continue;
            const std::string useName = pass.m_UseName.c_str();
            // Shader names may contain slashes themselves, so the last one divides shader from
            // pass: "Game/Lit/SHADOW" gives "Game/Lit". Without a slash the result is empty and
            // add ignores it.
            const size_t slash = useName.rfind('/');
            add(slash == std::string::npos ? std::string() : useName.substr(0, slash));
        }
    }
    return names;
}

// Call this once all the shaders exist, since names are looked up in this list alone. On failure
// the IDs already given to earlier shaders stay in place.
bool LinkShaderDependencies(const std::vector<Shader*>& shaders, std::string& error)
{
    for (Shader* shader : shaders)
    {
        // A shader without a parsed form names nothing, but others can still find it in the list
        // by its name.
        if (shader->GetParsedForm() == nullptr)
            continue;
        for (const std::string& name : GetShadersNamedBy(*shader->GetParsedForm()))
        {
            // The match is exact, and the first shader in the list with that name is taken. A
            // shader that names itself is found too and receives its own ID.
            auto found = std::find_if(shaders.begin(), shaders.end(),
                                      [&](const Shader* other) { return name == other->GetShaderName(); });
            if (found == shaders.end())
            {
                error = std::string("shader '") + shader->GetShaderName() + "' names the shader '" + name +
                        "', which is not written beside it";
                return false;
            }
            Shader::DependencyIDs& ids = shader->GetDependencies();
            const int32_t id = (*found)->GetInstanceID();
            // IDs already present are kept and not repeated, so linking the same list twice adds
            // nothing.
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    return true;
}
