/*
 * Builds a shader object from a parsed form and writes it as a serialized file and, the other way
 * round, opens a serialized file, finds its shader objects and prints each as text. Writing fills
 * an object, hands it to the file writer and destroys it. Inspecting reads an object twice:
 * through the engine for its parsed form, then directly from the stored bytes for the programs of
 * the other platforms too. ReportShader walks from the properties to the sub-shaders, passes,
 * state and variants, and ends with the program parts. The printing helpers share nothing but the
 * output stream.
 */
#include "DataBuilder/ShaderAssetFile.h"
#include <cstring>
#include <ostream>
#include "DataBuilder/SerializedFileInspector.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramEntry.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The stored programs of a shader's stream, read by name through its stored tree: the engine
// keeps only the running platform's part, the report shows them all.
struct StoredProgramsView
{
    StoredShaderPrograms programs;
    // The bytes were stored for a Shader, so the view answers with that type's name;
    // ReadStoredPrograms opens the base node under the same name.
    static const char* GetTypeString() { return "Shader"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The quoted names are the keys looked up in the stored tree, so they must stay as the
        // shader stores them. The first four lists run in parallel, one element per part, while
        // the blob holds the compressed bytes that the offsets and lengths point into.
        transfer.Transfer(programs.platforms, "platforms");
        transfer.Transfer(programs.offsets, "offsets");
        transfer.Transfer(programs.compressedLengths, "compressedLengths");
        transfer.Transfer(programs.decompressedLengths, "decompressedLengths");
        transfer.Transfer(programs.compressedBlob, "compressedBlob");
    }
};

// Fetches the object's bytes again and walks them with the tree that describes their layout. The
// result is handed over only after the whole read succeeded, so a failure leaves the caller's
// programs untouched.
bool ReadStoredPrograms(SerializedFile& file, const SerializedFile::ObjectEntry& entry, const TypeTree* tree,
                        StoredShaderPrograms& programs)
{
    if (tree == nullptr || file.GetReader() == nullptr)
        return false;
    std::vector<uint8_t> bytes(entry.byteSize, 0);
    // An object of zero bytes skips the read and goes on to the tree walk with an empty buffer.
    if (entry.byteSize != 0 && !file.GetReader()->DirectRead(bytes.data(), entry.start, entry.byteSize))
        return false;
    StoredProgramsView view;
    // The buffer is a raw copy in the file's own byte order, so a big-endian file needs the swap
    // flag for its numbers and array lengths to come out right.
    SafeBinaryRead reader(*tree, bytes.data(), bytes.size(), file.IsBigEndian() ? uint32_t(kTransferSwapEndian) : 0u);
    if (reader.BeginTransfer("Base", "Shader", nullptr, true) == SafeBinaryRead::kFieldMissing)
        return false;
    view.Transfer(reader);
    reader.EndTransfer();
    if (reader.HasError())
        return false;
    programs = view.programs;
    return true;
}

std::string TagText(int32_t id)
{
    return std::string(ShaderTags::GetTagName(id).c_str());
}

// Prints the pairs in the map's order, as in "{LightMode: ForwardBase, Queue: Geometry}", and an
// empty map as "{}". Keys and values are both stored as tag numbers, so both go through TagText.
void PrintTags(const SerializedTagMap& tags, std::ostream& out)
{
    out << "{";
    bool first = true;
    for (const auto& tag : tags.tags)
    {
        out << (first ? "" : ", ") << TagText(tag.first) << ": " << TagText(tag.second);
        first = false;
    }
    out << "}";
}

// A state value is either a constant or the name of a material property that supplies it. The name
// wins when it is set: a culling bound to _Cull prints "[_Cull]", and a plain 2 prints "2".
void PrintValue(const SerializedShaderFloatValue& value, std::ostream& out)
{
    if (value.name.index != FastPropertyName::kNotInitialized)
        out << "[" << value.name.GetName() << "]";
    else
        out << value.val;
}

void PrintState(const SerializedShaderState& state, std::ostream& out)
{
    out << "      state: zTest ";
    PrintValue(state.zTest, out);
    out << ", zWrite ";
    PrintValue(state.zWrite, out);
    out << ", zClip ";
    PrintValue(state.zClip, out);
    out << ", culling ";
    PrintValue(state.culling, out);
    out << ", offset ";
    PrintValue(state.offsetFactor, out);
    out << " ";
    PrintValue(state.offsetUnits, out);
    out << ", alphaToMask ";
    PrintValue(state.alphaToMask, out);
    out << ", stencil ref ";
    PrintValue(state.stencilRef, out);
    out << " read ";
    PrintValue(state.stencilReadMask, out);
    out << " write ";
    PrintValue(state.stencilWriteMask, out);
    out << ", gpu program " << state.gpuProgramID << ", lighting " << (state.lighting ? "on" : "off") << "\n";
    // Without separate blending the first element stands for the render targets together and is
    // printed once as "blend all". With it, the whole fixed-size array is printed, numbered from
    // 0, including targets the pass may leave at their defaults.
    const int targets = state.rtSeparateBlend ? SerializedShaderState::kRenderTargetCount : 1;
    for (int i = 0; i < targets; ++i)
    {
        const SerializedShaderRTBlendState& blend = state.rtBlend[i];
        out << "      blend " << (state.rtSeparateBlend ? std::to_string(i) : std::string("all")) << ": ";
        PrintValue(blend.srcBlend, out);
        out << " ";
        PrintValue(blend.destBlend, out);
        out << ", alpha ";
        PrintValue(blend.srcBlendAlpha, out);
        out << " ";
        PrintValue(blend.destBlendAlpha, out);
        out << ", op ";
        PrintValue(blend.blendOp, out);
        out << " ";
        PrintValue(blend.blendOpAlpha, out);
        out << ", mask ";
        PrintValue(blend.colMask, out);
        out << "\n";
    }
    if (!state.m_Tags.tags.empty())
    {
        out << "      state tags ";
        PrintTags(state.m_Tags, out);
        out << "\n";
    }
}

// Turns the variant's keyword set back into names and splits them into global and local ones. The
// set has a meaning only together with the keyword space it was made in, so callers must pass that
// same space: the shader's own for a stored variant, a fresh one for a program entry.
void PrintKeywords(const ShaderLocalKeywordSpace& space, const SerializedSubProgram& variant, std::ostream& out)
{
    ShaderKeywordNames global, local;
    KeywordSetToNames(space, variant.m_KeywordSet, global, local);
    out << "keywords [";
    for (size_t i = 0; i < global.size(); ++i)
        out << (i ? " " : "") << global[i].c_str();
    out << "] local [";
    for (size_t i = 0; i < local.size(); ++i)
        out << (i ? " " : "") << local[i].c_str();
    out << "]";
}

// The channel bindings, parameter lists and resources of a variant record, each line indented so.
void PrintRecordLists(const SerializedSubProgram& variant, const char* indent, std::ostream& out)
{
    // Hexadecimal output is a lasting state of the stream, so it is set back to decimal right
    // after the source map; otherwise the counts that follow would print in hexadecimal too.
    out << indent << variant.m_Channels.m_Channels.size() << " channels (sources 0x" << std::hex
        << variant.m_Channels.m_SourceMap << std::dec << (variant.m_OverrideBlobChannels ? ", upgraded" : "") << "), "
        << variant.m_VectorParams.size() << " vectors, " << variant.m_MatrixParams.size() << " matrices, "
        << variant.m_TextureParams.size() << " textures, " << variant.m_BufferParams.size() << " buffers, "
        << variant.m_ConstantBuffers.size() << " constant buffers, " << variant.m_ConstantBufferBindings.size()
        << " constant-buffer bindings, " << variant.m_UAVParams.size() << " random-write, "
        << variant.m_Samplers.size() << " samplers\n";
    if (!variant.m_Channels.m_Channels.empty())
    {
        out << indent << "channels";
        // The casts make the numbers print as numbers even where a field is one byte wide, which a
        // stream would write as a character.
        for (const ShaderBindChannel& channel : variant.m_Channels.m_Channels)
            out << " " << int(channel.source) << "->" << int(channel.target);
        out << "\n";
    }
    for (const SerializedSubProgram::VectorParameter& vector : variant.m_VectorParams)
        out << indent << "vector " << vector.m_NameText.c_str() << " at " << vector.m_Index << ", "
            << int(vector.m_Dim) << " components\n";
    for (const SerializedSubProgram::MatrixParameter& matrix : variant.m_MatrixParams)
        out << indent << "matrix " << matrix.m_NameText.c_str() << " at " << matrix.m_Index << ", "
            << int(matrix.m_RowCount) << " rows\n";
    for (const SerializedSubProgram::TextureParameter& texture : variant.m_TextureParams)
        out << indent << "texture " << texture.m_NameText.c_str() << " slot " << texture.m_Index << " sampler "
            << texture.m_SamplerIndex << " dimension " << texture.m_Dim << "\n";
    for (const SerializedSubProgram::ConstantBuffer& buffer : variant.m_ConstantBuffers)
    {
        out << indent << "constant buffer " << buffer.m_NameText.c_str() << " " << buffer.m_Size << " bytes, "
            << buffer.m_VectorParams.size() << " vectors, " << buffer.m_MatrixParams.size() << " matrices, "
            << buffer.m_StructParams.size() << " structures\n";
        for (const SerializedSubProgram::VectorParameter& vector : buffer.m_VectorParams)
            out << indent << "  vector " << vector.m_NameText.c_str() << " at " << vector.m_Index << ", "
                << int(vector.m_Dim) << " components\n";
        for (const SerializedSubProgram::MatrixParameter& matrix : buffer.m_MatrixParams)
            out << indent << "  matrix " << matrix.m_NameText.c_str() << " at " << matrix.m_Index << ", "
                << int(matrix.m_RowCount) << " rows\n";
    }
    for (const SerializedSubProgram::BufferBinding& binding : variant.m_ConstantBufferBindings)
        out << indent << "constant-buffer binding " << binding.m_NameText.c_str() << " slot " << binding.m_Index
            << "\n";
}

// Prints one variant record of the parsed form. Its blob index names an entry in a platform's
// program part, and a record without an entry of its own shows "none" instead of the marker's
// number.
void PrintVariant(const ShaderLocalKeywordSpace& space, size_t index, const SerializedSubProgram& variant,
                  std::ostream& out)
{
    out << "          variant " << index << ": blob ";
    if (variant.m_BlobIndex == SerializedSubProgram::kNoBlobIndex)
        out << "none";
    else
        out << variant.m_BlobIndex;
    out << ", tier " << variant.m_ShaderHardwareTier << ", type " << variant.m_GpuProgramType << ", requirements 0x"
        << std::hex << variant.m_ShaderRequirements << std::dec << ", ";
    PrintKeywords(space, variant, out);
    out << "\n";
    PrintRecordLists(variant, "            ", out);
}

// One program entry's header as the engine's entry reader makes a record of it (the reader logs
// why it refuses one). The player refuses such an entry only when it builds the variant, so the
// report goes on.
void PrintEntry(const uint8_t* data, uint32_t size, std::ostream& out)
{
    // The entry carries its keywords as names, so a new local space is built for each entry and
    // the reader fills the record's keyword set against it. The same space must then serve to turn
    // the set back into names.
    ShaderLocalKeywordSpace space;
    CreateLocalKeywordSpace(space, GetGlobalKeywordMap());
    uint32_t codeOffset = 0;
    SerializedSubProgram* record = CreateSubProgramFromEntry(data, size_t(size), &codeOffset, space);
    if (record == nullptr)
    {
        out << "        refused by the engine's entry reader\n";
        return;
    }
    uint32_t version = 0;
    // The version is the entry's first four bytes, read only once the reader has accepted the
    // entry. memcpy is used because an entry's start inside the part need not suit a 32-bit load.
    memcpy(&version, data, sizeof(version));
    ShaderKeywordNames global, local;
    KeywordSetToNames(space, record->m_KeywordSet, global, local);
    out << "        version " << version << ", type " << record->m_GpuProgramType << ", " << global.size()
        << " global and " << local.size() << " local keywords, code " << record->m_ProgramCode.size()
        << " bytes at " << codeOffset << ", ";
    PrintKeywords(space, *record, out);
    out << "\n";
    PrintRecordLists(*record, "        ", out);
    // The record belongs to this function once the reader returns it, and is freed under the
    // shader label. The refused case above has no record to free.
    TEVRA_DELETE(record, kMemShader);
}

// The type comes out of a file, so a value outside the three known kinds can occur and yields
// "unknown".
const char* PassTypeText(SerializedPassType type)
{
    switch (type)
    {
        case kSerializedPassNormal: return "normal";
        case kSerializedPassUse: return "use";
        case kSerializedPassGrab: return "grab";
    }
    return "unknown";
}

// The stored parts with each entry's header.
void PrintParts(const StoredShaderPrograms& programs, std::ostream& out)
{
    out << "  program parts: " << programs.platforms.size() << " (" << programs.compressedBlob.size()
        << " compressed bytes)\n";
    // One decompressor serves the whole loop and is destroyed after it, so the loop body leaves a
    // part by continue or break and not by return, which would leak it.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    for (uint32_t i = 0; i < programs.platforms.size(); ++i)
    {
        out << "    part " << i << ": platform " << programs.platforms[i];
        Shader::Blob part;
        DecompressShaderBlobPart(*decompressor, programs, i, part);
        if (part.empty())
        {
            out << ", no programs\n";
            continue;
        }
        uint32_t count = 0;
        // A part begins with its entry count. If it is shorter than four bytes nothing is copied
        // and the count stays 0, so the part is listed with 0 entries.
        memcpy(&count, part.data(), part.size() >= 4 ? 4 : 0);
        out << ", " << part.size() << " bytes, " << count << " entries\n";
        for (uint32_t e = 0; e < count; ++e)
        {
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            // The count is file data and may be larger than what the part holds. The lookup checks
            // each index against the part's size, and the first entry that falls outside ends the
            // listing of this part; the next part is still shown.
            if (!FindShaderBlobEntry(part.data(), part.size(), e, data, size))
            {
                out << "      entry " << e << ": outside the part\n";
                break;
            }
            out << "      entry " << e << ": " << size << " bytes at " << (data - part.data()) << "\n";
            PrintEntry(data, size, out);
        }
    }
    DestroyDecompressor(decompressor, kMemTempAlloc);
}
} // namespace

Shader* CreateShaderToWrite(const char* name, const SerializedShader* form)
{
    // Not awakened: a shader keeps its parsed form until it is built.
    Shader* shader = NewObjectUnregistered<Shader>();
    // The object was created outside the registry, so it is given an instance ID and registered by
    // hand before use.
    Object::AllocateInstanceIDAndRegister(shader);
    shader->SetName(name);
    // A given form is copied whole, so the parsed form keeps the name inside it even if that
    // differs from the object's name. Only an empty form takes its name from the argument.
    if (form != nullptr)
        *shader->GetParsedForm() = *form;
    else
        shader->GetParsedForm()->m_Name = name;
    return shader;
}

bool WriteShaderAsset(const char* name, const SerializedShader& form, const StoredShaderPrograms* programs,
                      std::vector<uint8_t>& out, std::string& error)
{
    // The writer works on a live object, so the form and programs are first put into a temporary
    // shader. Null programs leave the shader as it was created, without stored programs.
    Shader* shader = CreateShaderToWrite(name, &form);
    if (programs != nullptr)
        shader->SetStoredProgramsForWriting(*programs);
    SerializedFileWriter writer(SerializedFileWriter::Settings{});
    // Write runs only if the object was accepted. Either way the shader is destroyed before the
    // outcome is looked at, so a failed write leaks nothing, and error is set only on failure.
    const bool written = writer.AddObject(*shader, kShaderAssetLocalID) && writer.Write(out);
    DestroySingleObject(shader);
    if (!written)
        error = "the shader could not be written";
    return written;
}

int InspectShaderAssets(const std::string& path, std::ostream& out, std::ostream& err)
{
    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false,
                             SerializedFileOpenOptions(path), 0, SerializedFile::kWholeStream) !=
        SerializedFile::kOpenSucceeded)
    {
        file->Release();
        err << "DataBuilder inspect: the engine refused '" << path << "'\n";
        return 1;
    }
    int result = 0;
    for (const SerializedFile::ObjectEntry& entry : file->GetObjects())
    {
        const auto& types = file->GetStoredTypes();
        // The index is tested against the type list before it is used, so an object with a type
        // index out of range is passed over like an object that is no shader.
        if (entry.typeIndex >= types.size() || types[entry.typeIndex].type != Shader::GetTypeStatic())
            continue;
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        const TypeTree* tree = nullptr;
        // A refused shader makes the final result 1 but does not end the loop, so the remaining
        // shaders are still reported. The half-read object is destroyed below like a good one.
        if (!file->ReadObject(entry.localID, 1, true, &tree, nullptr, *shader))
        {
            err << "DataBuilder inspect: the engine refused shader " << entry.localID << " of '" << path << "'\n";
            result = 1;
        }
        else
        {
            // A file without type trees stores the shader in the class's current layout.
            TypeTree current;
            // The tree is looked for in three places: the one the read handed back, the one stored
            // with the type, and last a tree generated from the class. The local "current" stands
            // outside the ifs because tree may point at it until the programs are read.
            if (tree == nullptr)
                tree = types[entry.typeIndex].tree;
            if (tree == nullptr)
            {
                GenerateTypeTreeCached(shader, kTransferPlayerFile | kTransferGeneratedTypeTree, current);
                tree = &current;
            }
            StoredShaderPrograms programs;
            const bool hasParts = ReadStoredPrograms(*file, entry, tree, programs);
            out << "Shader " << entry.localID << " of '" << path << "':\n";
            ReportShader(*shader, hasParts ? &programs : nullptr, out);
        }
        DestroySingleObject(shader);
    }
    file->Release();
    return result;
}

void ReportShader(Shader& shader, const StoredShaderPrograms* programs, std::ostream& out)
{
    const SerializedShader* form = shader.GetParsedForm();
    out << "  name '" << shader.GetShaderName() << "', " << (shader.IsBaked() ? "baked" : "not baked") << ", "
        << shader.GetDependencies().size() << " dependency shaders, " << shader.GetNonModifiableTextures().size()
        << " fixed textures\n";
    // Without a parsed form nothing but the name line is printed; the sizes and parts at the end
    // are left out as well.
    if (form == nullptr)
        return;
    if (!form->m_FallbackName.empty())
        out << "  fallback '" << form->m_FallbackName.c_str() << "'\n";
    for (const SerializedShaderDependency& dependency : form->m_Dependencies)
        out << "  dependency '" << dependency.from.c_str() << "': '" << dependency.to.c_str() << "'\n";
    for (const SerializedProperty& property : form->m_PropInfo.m_Props)
    {
        out << "  property " << property.m_Name.c_str() << " type " << property.m_Type << " flags 0x" << std::hex
            << property.m_Flags << std::dec << " default (" << property.m_DefValue[0] << ", " << property.m_DefValue[1]
            << ", " << property.m_DefValue[2] << ", " << property.m_DefValue[3] << ")";
        if (property.m_Type == SerializedProperty::kTexture)
            out << " texture '" << property.m_DefTexture.m_DefaultName.c_str() << "' dimension "
                << property.m_DefTexture.m_TexDim;
        out << "\n";
    }
    // The position is the slot number and also the bit number in a pass's program mask, so the
    // names must keep the order of the slots.
    static const char* const kSlotNames[kProgramSlotCount] = {"slot 0", "vertex", "fragment", "geometry", "hull",
                                                              "domain"};
    for (size_t s = 0; s < form->m_SubShaders.size(); ++s)
    {
        const SerializedSubShader& subShader = form->m_SubShaders[s];
        out << "  sub-shader " << s << ": LOD " << subShader.m_LOD << ", tags ";
        PrintTags(subShader.m_Tags, out);
        out << ", " << subShader.m_Passes.size() << " passes\n";
        for (size_t p = 0; p < subShader.m_Passes.size(); ++p)
        {
            const SerializedPass& pass = subShader.m_Passes[p];
            // A grab pass keeps its name in the pass itself; the other kinds are shown with the
            // name in their state.
            const char* name = pass.m_Type == kSerializedPassGrab ? pass.m_Name.c_str() : pass.m_State.m_Name.c_str();
            out << "    pass " << p << " '" << name << "' " << PassTypeText(pass.m_Type) << ", programs 0x" << std::hex
                << pass.m_ProgramMask << std::dec << ", instancing " << (pass.m_HasInstancingVariant ? "yes" : "no")
                << ", procedural " << (pass.m_HasProceduralInstancingVariant ? "yes" : "no") << ", tags ";
            PrintTags(pass.m_Tags, out);
            out << "\n";
            if (pass.m_Type == kSerializedPassUse)
                out << "      uses '" << pass.m_UseName.c_str() << "'\n";
            if (pass.m_Type == kSerializedPassGrab)
                out << "      grabs into '" << pass.m_TextureName.c_str() << "'\n";
            // Use and grab passes end here, so their state and program slots are not printed.
            if (pass.m_Type != kSerializedPassNormal)
                continue;
            PrintState(pass.m_State, out);
            for (int slot = 0; slot < kProgramSlotCount; ++slot)
            {
                const auto& variants = pass.m_Programs[slot].m_SubPrograms;
                // A slot is skipped only if it has no variants and its mask bit is clear. With
                // mask 0x6, bits 1 and 2, vertex and fragment are listed even when empty, and a
                // geometry slot that has variants is listed with the note that the mask lacks it.
                if (variants.empty() && (pass.m_ProgramMask & (1u << slot)) == 0)
                    continue;
                out << "        " << kSlotNames[slot] << ": " << variants.size() << " variants"
                    << ((pass.m_ProgramMask & (1u << slot)) == 0 ? " (not in the mask)" : "") << "\n";
                for (size_t v = 0; v < variants.size(); ++v)
                    PrintVariant(shader.GetKeywordSpace(), v, variants[v], out);
            }
        }
    }
    const Shader::Blob& blob = shader.GetDecompressedBlob();
    out << "  running platform's programs: " << blob.size() << " bytes\n";
    if (programs != nullptr)
        PrintParts(*programs, out);
}
