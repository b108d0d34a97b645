// The shaders of Content/Shaders compiled and turned into stored shaders: every program entry the
// compiler emits reads back through the engine's entry reader as the compiler meant it, the stored
// form reads back through the engine and writes again as the player writes it, the shaders a
// shader names become its dependency shaders, damaged compiler output is refused, and `inspect`
// shows the entries' headers, also of files without type trees.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/ShaderAssetFile.h"
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramEntry.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Both the entry test and the write-and-read test loop over this list, so a shader added here goes
// through both. The remaining tests name their shader themselves.
const char* const kContentShaders[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader",
                                       "Internal-Colored.shader", "Unlit.shader", "Standard.shader"};

std::string ContentPath(const char* name)
{
    return std::string(TEVRA_SHADERS_FOLDER) + "/" + name;
}

// Gives each test a temporary folder and an engine started without graphics, plus the two steps
// the tests share: compiling a content shader, and passing a shader through a file on disk.
// Shaders that a test creates or gets from WriteAndRead are its own to destroy, and must be gone
// before TearDown cleans up the engine.
class CompiledShaderAsset : public TemporaryFolderTest
{
protected:
    // The order matters: the folder first, then the object model is stopped, and only then is the
    // engine initialized. If initialization fails, the ASSERT keeps GoogleTest from running the
    // test body.
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
    }
    // Undoes SetUp in reverse: the engine goes first, the folder it may have read from last.
    void TearDown() override
    {
        CleanupEngine();
        TemporaryFolderTest::TearDown();
    }

    // Reports a failed compile with EXPECT, because GoogleTest's ASSERT macros can't be used in a
    // function that returns a value. The caller therefore goes on with whatever result there is,
    // and has to check what it depends on.
    static ShaderCompileResult Compile(const char* name)
    {
        ShaderCompileResult result;
        std::string errors;
        const bool ok = CompileShaderFile(ContentPath(name), result);
        for (const std::string& e : result.errors)
            errors += e + "\n";
        EXPECT_TRUE(ok) << errors;
        return result;
    }

    // The shader in a serialized file of its own at path, read back by the engine (not built).
    Shader* WriteAndRead(Shader& shader, const std::string& path, bool typeTrees = true)
    {
        // Type trees are the only setting varied here; without them the reader has to know the
        // layout of the object by itself.
        SerializedFileWriter::Settings settings;
        settings.typeTrees = typeTrees;
        SerializedFileWriter writer(settings);
        std::vector<uint8_t> bytes;
        // The && keeps Write from running when the object could not be added.
        EXPECT_TRUE(writer.AddObject(shader, kShaderAssetLocalID) && writer.Write(bytes));
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before it is opened for reading below; a named stream would still hold
        // it open, perhaps with bytes unwritten.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        EXPECT_EQ(SerializedFile::kOpenSucceeded,
                  file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false, 0, 0,
                                       SerializedFile::kWholeStream));
        // The object is created bare and given its instance ID before ReadObject fills it. The
        // caller owns it and ends it with DestroySingleObject.
        Shader* back = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(back);
        // Reads under the same local ID that AddObject wrote, the link between the two halves of
        // this method.
        EXPECT_TRUE(file->ReadObject(kShaderAssetLocalID, 1, true, nullptr, nullptr, *back));
        file->Release();
        return back;
    }
};

// Takes its list by value, so the compiler's own list keeps its order. Tests sort only the
// expected names and compare them with the engine's names as they come, which also requires
// KeywordSetToNames to deliver them in ascending order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Converts the engine's strings to standard ones so that the lists can be compared, leaving the
// order alone.
std::vector<std::string> Names(const ShaderKeywordNames& names)
{
    std::vector<std::string> out;
    for (const core::string& name : names)
        out.emplace_back(name.c_str());
    return out;
}

// The entry of program p in the decompressed part of its platform.
bool FindEntry(const ShaderSourceCompiled& shader, const CompiledShaderProgram& p, const uint8_t*& data, uint32_t& size)
{
    // platforms and decompressedParts run in parallel: the part of platforms[i] is
    // decompressedParts[i]. The blob index counts within that part, so the same index on two
    // platforms means two different entries. If the platform is not listed, the result is false
    // and data and size stay as they were.
    for (size_t i = 0; i < shader.platforms.size(); ++i)
        if (shader.platforms[i] == p.platform)
            return FindShaderBlobEntry(shader.decompressedParts[i].data(), shader.decompressedParts[i].size(),
                                       p.blobIndex, data, size);
    return false;
}

// One parameter of the entry against the record's vector or matrix list.
template <class List>
void ExpectInList(const ShaderEntryParameter& wanted, const List& list)
{
    // Puts the parameter's name on each failure below, whose own messages would show only numbers.
    SCOPED_TRACE(wanted.name);
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const auto& record) { return wanted.name == record.m_NameText.c_str(); });
    // A fatal failure leaves only this function, not the test that called it. The caller
    // continues, and so can't assume that the record was found.
    ASSERT_NE(found, list.end());
    EXPECT_EQ(int32_t(wanted.index), found->m_Index);
    EXPECT_EQ(int32_t(wanted.arraySize), found->m_ArraySize);
    EXPECT_EQ(int32_t(wanted.dataType), found->m_Type);
}

// Checks what both kinds share through ExpectInList, then the one size that differs: rows for a
// matrix, columns for a vector. The record is searched for a second time because ExpectInList
// returns nothing.
template <class Vectors, class Matrices>
void ExpectParameter(const ShaderEntryParameter& wanted, const Vectors& vectors, const Matrices& matrices)
{
    if (wanted.isMatrix)
    {
        ExpectInList(wanted, matrices);
        auto found = std::find_if(matrices.begin(), matrices.end(),
                                  [&](const auto& record) { return wanted.name == record.m_NameText.c_str(); });
        // A missing record has already been reported by ExpectInList; this test only keeps end()
        // from being dereferenced.
        if (found != matrices.end())
        {
            EXPECT_EQ(int32_t(wanted.rowCount), found->m_RowCount) << wanted.name;
        }
    }
    else
    {
        ExpectInList(wanted, vectors);
        auto found = std::find_if(vectors.begin(), vectors.end(),
                                  [&](const auto& record) { return wanted.name == record.m_NameText.c_str(); });
        // Same guard as for matrices: the failure is already recorded, and end() must not be read.
        if (found != vectors.end())
        {
            EXPECT_EQ(int32_t(wanted.columnCount), found->m_Dim) << wanted.name;
        }
    }
}
} // namespace

// Every entry the compiler writes for the content's shaders, read by the engine's entry reader:
// the same program type, keywords, code, channel bindings, parameters and resources.
TEST_F(CompiledShaderAsset, EveryContentEntryReadsBackThroughTheEngineEntryReader)
{
    for (const char* name : kContentShaders)
    {
        SCOPED_TRACE(name);
        const ShaderCompileResult result = Compile(name);
        // Compile may return after a failure; without this check, an empty list would skip the
        // loop and pass.
        ASSERT_FALSE(result.programs.empty());
        for (const CompiledShaderProgram& p : result.programs)
        {
            SCOPED_TRACE(p.passName + " platform " + std::to_string(p.platform) + " stage " + std::to_string(p.stage));
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(FindEntry(result.shader, p, data, size));
            // Each entry gets a new local keyword space. The reader expresses the entry's keywords
            // as a set in that space, and KeywordSetToNames must be given the same space to turn
            // the set back into names.
            ShaderLocalKeywordSpace space;
            CreateLocalKeywordSpace(space, GetGlobalKeywordMap());
            uint32_t codeOffset = 0;
            // Returns a record that the test owns and deletes at the end of the loop, and sets
            // codeOffset to where the program code starts within the entry.
            SerializedSubProgram* record = CreateSubProgramFromEntry(data, size_t(size), &codeOffset, space);
            ASSERT_NE(nullptr, record);
            const ShaderProgramEntry& entry = p.entry;
            EXPECT_EQ(int32_t(entry.programType), record->m_GpuProgramType);
            ShaderKeywordNames global, local;
            KeywordSetToNames(space, record->m_KeywordSet, global, local);
            EXPECT_EQ(Sorted(entry.globalKeywords), Names(global));
            EXPECT_EQ(Sorted(entry.localKeywords), Names(local));
            EXPECT_EQ(entry.code, std::vector<uint8_t>(record->m_ProgramCode.begin(), record->m_ProgramCode.end()));
            // Added as size_t, so that on 64-bit hosts the sum can't wrap at 32 bits. It is fatal
            // because the memcmp that follows would otherwise read past the entry.
            ASSERT_LE(size_t(codeOffset) + entry.code.size(), size_t(size));
            // The line above compared the reader's copy of the code; this one checks that
            // codeOffset itself points at those bytes in the raw entry.
            EXPECT_EQ(0, memcmp(data + codeOffset, entry.code.data(), entry.code.size()));

            EXPECT_EQ(entry.sourceMap, record->m_Channels.m_SourceMap);
            // Fatal, since the loop indexes both lists with one counter. Channels must match in
            // order, as pairs of source and target.
            ASSERT_EQ(entry.channels.size(), record->m_Channels.m_Channels.size());
            for (size_t c = 0; c < entry.channels.size(); ++c)
            {
                EXPECT_EQ(entry.channels[c].first, record->m_Channels.m_Channels[c].source);
                EXPECT_EQ(entry.channels[c].second, record->m_Channels.m_Channels[c].target);
            }

            // Group 0 holds the parameters that belong to no constant buffer. It must exist, also
            // because the later size() - 1 would wrap round to a huge number for an empty list.
            ASSERT_FALSE(entry.groups.empty());
            // Counted so that the record can't hold parameters the compiler never wrote: the name
            // lookups find what is missing, the totals find what is extra.
            size_t vectors = 0, matrices = 0;
            for (const ShaderEntryParameter& param : entry.groups[0].params)
            {
                ExpectParameter(param, record->m_VectorParams, record->m_MatrixParams);
                ++(param.isMatrix ? matrices : vectors);
            }
            EXPECT_EQ(vectors, record->m_VectorParams.size());
            EXPECT_EQ(matrices, record->m_MatrixParams.size());
            // Groups from 1 on are the constant buffers, so group g is buffer g - 1. With three
            // groups there are two buffers, and g = 1 and 2 go to buffers 0 and 1.
            ASSERT_EQ(entry.groups.size() - 1, record->m_ConstantBuffers.size());
            for (size_t g = 1; g < entry.groups.size(); ++g)
            {
                const SerializedSubProgram::ConstantBuffer& buffer = record->m_ConstantBuffers[g - 1];
                EXPECT_EQ(entry.groups[g].name, buffer.m_NameText.c_str());
                EXPECT_EQ(int32_t(entry.groups[g].size), buffer.m_Size);
                // The entry keeps a buffer's vectors and matrices in one list while the record
                // splits them, so the sum of the two has to match.
                EXPECT_EQ(entry.groups[g].params.size(), buffer.m_VectorParams.size() + buffer.m_MatrixParams.size());
                for (const ShaderEntryParameter& param : entry.groups[g].params)
                    ExpectParameter(param, buffer.m_VectorParams, buffer.m_MatrixParams);
            }

            // The entry lists textures and buffer bindings mixed, and the record keeps a list of
            // each. These count the next position in each list: texture, binding, texture is
            // compared with texture 0, binding 0, texture 1. Order within a kind therefore has to
            // survive the reading.
            size_t textures = 0, bindings = 0;
            for (const ShaderEntryResource& resource : entry.resources)
            {
                SCOPED_TRACE(resource.name);
                if (resource.kind == kShaderEntryTexture)
                {
                    ASSERT_LT(textures, record->m_TextureParams.size());
                    const SerializedSubProgram::TextureParameter& texture = record->m_TextureParams[textures++];
                    EXPECT_EQ(resource.name, texture.m_NameText.c_str());
                    EXPECT_EQ(int32_t(resource.index), texture.m_Index);
                    EXPECT_EQ(int32_t(resource.extra), texture.m_SamplerIndex);
                    // The flags pack two values: bit 0 says multisampled, the bits above it are
                    // the dimension. Flags of 5 give dimension 2 with multisampling, flags of 4
                    // give dimension 2 without.
                    EXPECT_EQ(int32_t(resource.flags >> 1), texture.m_Dim);
                    EXPECT_EQ((resource.flags & 1u) != 0, texture.m_MultiSampled);
                }
                else
                {
                    // Only two kinds are expected here, so a resource of another kind ends the
                    // test instead of being compared as a binding.
                    ASSERT_EQ(uint32_t(kShaderEntryConstantBufferBinding), resource.kind);
                    ASSERT_LT(bindings, record->m_ConstantBufferBindings.size());
                    const SerializedSubProgram::BufferBinding& binding = record->m_ConstantBufferBindings[bindings++];
                    EXPECT_EQ(resource.name, binding.m_NameText.c_str());
                    EXPECT_EQ(int32_t(resource.index), binding.m_Index);
                }
            }
            // After the loop both counters must have reached the ends of their lists, or the
            // record holds resources that the entry doesn't.
            EXPECT_EQ(textures, record->m_TextureParams.size());
            EXPECT_EQ(bindings, record->m_ConstantBufferBindings.size());
            TEVRA_DELETE(record, kMemShader);
        }
    }
}

// Each content shader stored, read back by the engine and written again as the player writes it:
// the parsed form is the compiler's, record for record; the running platform's programs are part
// 0 as compiled; and the player's write has five empty lists after the parsed form and ends
// with 1, 0, 0, 0.
TEST_F(CompiledShaderAsset, ContentShadersReadBackAndWriteAgainAsThePlayerWrites)
{
    for (const char* name : kContentShaders)
    {
        SCOPED_TRACE(name);
        const ShaderCompileResult result = Compile(name);
        std::string error;
        Shader* shader = CreateCompiledShaderToWrite(result.shader, error);
        ASSERT_NE(nullptr, shader) << error;
        Shader* back = WriteAndRead(*shader, PathOf("shader.assets"));
        // The written shader is destroyed before anything is compared, so the checks below rest on
        // what was read from the file.
        DestroySingleObject(shader);
        ASSERT_NE(nullptr, back->GetParsedForm());
        const ShaderSourceParsedForm& source = result.shader.m_ParsedForm;
        const SerializedShader& form = *back->GetParsedForm();
        EXPECT_EQ(source.m_Name, form.m_Name.c_str());
        EXPECT_EQ(source.m_FallbackName, form.m_FallbackName.c_str());
        // The lists are matched by position from here down, so each differing length is fatal
        // before the loop that indexes with it.
        ASSERT_EQ(source.m_Props.size(), form.m_PropInfo.m_Props.size());
        for (size_t i = 0; i < source.m_Props.size(); ++i)
        {
            EXPECT_EQ(source.m_Props[i].m_Name, form.m_PropInfo.m_Props[i].m_Name.c_str());
            EXPECT_EQ(source.m_Props[i].m_Type, int(form.m_PropInfo.m_Props[i].m_Type));
            EXPECT_EQ(source.m_Props[i].m_DefTexture.m_DefaultName,
                      form.m_PropInfo.m_Props[i].m_DefTexture.m_DefaultName.c_str());
        }
        ASSERT_EQ(source.m_SubShaders.size(), form.m_SubShaders.size());
        for (size_t s = 0; s < source.m_SubShaders.size(); ++s)
        {
            const ShaderSourceSubShader& sourceSub = source.m_SubShaders[s];
            const SerializedSubShader& sub = form.m_SubShaders[s];
            EXPECT_EQ(sourceSub.m_LOD, sub.m_LOD);
            EXPECT_EQ(sourceSub.m_Tags.size(), sub.m_Tags.tags.size());
            ASSERT_EQ(sourceSub.m_Passes.size(), sub.m_Passes.size());
            for (size_t p = 0; p < sub.m_Passes.size(); ++p)
            {
                const ShaderSourcePass& sourcePass = sourceSub.m_Passes[p];
                const SerializedPass& pass = sub.m_Passes[p];
                SCOPED_TRACE(sourcePass.m_State.m_Name);
                EXPECT_EQ(sourcePass.m_State.m_Name, pass.m_State.m_Name.c_str());
                EXPECT_EQ(sourcePass.m_ProgramMask, pass.m_ProgramMask);
                // The stored form keys its tags by ID, so both tag and value are turned into IDs
                // first. at() throws for a tag that was lost, which GoogleTest reports as a
                // failure.
                for (const auto& [tag, value] : sourcePass.m_Tags)
                    EXPECT_EQ(ShaderTags::GetTagID(value.c_str()), pass.m_Tags.tags.at(ShaderTags::GetTagID(tag.c_str())));
                EXPECT_EQ(sourcePass.m_State.zTest.val, pass.m_State.zTest.val);
                EXPECT_EQ(sourcePass.m_State.culling.val, pass.m_State.culling.val);
                EXPECT_EQ(sourcePass.m_State.rtBlend[0].colMask.val, pass.m_State.rtBlend[0].colMask.val);
                // Values authored as constants read as constants; fog keeps a new state's values.
                EXPECT_EQ(sourcePass.m_State.zWrite.name.empty(), pass.m_State.zWrite.name.index == -1);
                EXPECT_EQ(-1, pass.m_State.fogMode);
                EXPECT_EQ(-1, pass.m_State.fogStart.name.index);
                EXPECT_EQ(-1, pass.m_State.fogColor.name.index);
                // The source pass has a named member for each stage, the stored pass an array
                // indexed by slot; this table pairs them so that both stages go through the same
                // checks.
                const std::pair<const ShaderSourceProgram*, int> stages[] = {
                    {&sourcePass.progVertex, kProgramSlotVertex}, {&sourcePass.progFragment, kProgramSlotFragment}};
                for (const auto& [program, slot] : stages)
                {
                    const auto& variants = pass.m_Programs[slot].m_SubPrograms;
                    // Variants are matched by position: conversion and storage must neither drop
                    // nor reorder them.
                    ASSERT_EQ(program->m_SubPrograms.size(), variants.size());
                    for (size_t v = 0; v < variants.size(); ++v)
                    {
                        const ShaderSourceSubProgram& wanted = program->m_SubPrograms[v];
                        const SerializedSubProgram& variant = variants[v];
                        EXPECT_EQ(wanted.m_BlobIndex, variant.m_BlobIndex);
                        EXPECT_EQ(wanted.m_GpuProgramType, variant.m_GpuProgramType);
                        EXPECT_EQ(wanted.m_ShaderHardwareTier, variant.m_ShaderHardwareTier);
                        EXPECT_EQ(uint32_t(wanted.m_Channels.m_SourceMap), variant.m_Channels.m_SourceMap);
                        ASSERT_EQ(wanted.m_Channels.m_Channels.size(), variant.m_Channels.m_Channels.size());
                        for (size_t c = 0; c < variant.m_Channels.m_Channels.size(); ++c)
                        {
                            EXPECT_EQ(wanted.m_Channels.m_Channels[c].source, variant.m_Channels.m_Channels[c].source);
                            EXPECT_EQ(wanted.m_Channels.m_Channels[c].target, variant.m_Channels.m_Channels[c].target);
                        }
                        ShaderKeywordNames global, local;
                        // The stored keyword sets belong to the keyword space of the shader that
                        // was read back, so the names have to be looked up there.
                        KeywordSetToNames(back->GetKeywordSpace(), variant.m_KeywordSet, global, local);
                        EXPECT_EQ(Sorted(wanted.m_GlobalKeywords), Names(global));
                        EXPECT_EQ(Sorted(wanted.m_LocalKeywords), Names(local));
                        // The entries carry the parameters.
                        EXPECT_TRUE(variant.m_VectorParams.empty() && variant.m_MatrixParams.empty() &&
                                    variant.m_TextureParams.empty() && variant.m_ConstantBuffers.empty());
                    }
                }
            }
        }
        // The Null renderer's programs: part 0 as compiled.
        const Shader::Blob& blob = back->GetDecompressedBlob();
        EXPECT_EQ(result.shader.decompressedParts[0], std::vector<uint8_t>(blob.begin(), blob.end()));

        // Holds the bytes of the parsed form alone, to be found again inside the bytes of the
        // whole shader.
        BinaryWrite formWriter;
        // Filling in the keyword and name tables changes the passes, so it is done on a copy and
        // the form owned by the read shader stays as it was. Without the tables the copy would
        // lack what the shader's own write puts there, and the bytes would differ.
        SerializedShader copy = form;
        for (SerializedSubShader& sub : copy.m_SubShaders)
            for (SerializedPass& pass : sub.m_Passes)
                WriteStoredKeywordAndNameTables(pass, back->GetKeywordSpace());
        copy.Transfer(formWriter);
        BinaryWrite writer;
        back->VirtualTransfer(writer);
        const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        // The name comes first: a 4-byte length, then its characters padded to a multiple of four.
        // "Standard" has 8 characters and takes 4 + 8 = 12 bytes; "Unlit/Texture" has 13 and takes
        // 4 + 16 = 20.
        const size_t nameSize = 4 + (strlen(back->GetName()) + 3) / 4 * 4;
        // Fatal, because the comparisons below read at offsets that must lie inside the buffer.
        // The 20 is five empty lists, each a 4-byte count of zero.
        ASSERT_GE(bytes.size(), nameSize + formWriter.GetSize() + 20 + 12);
        // The form must start directly after the padded name and match byte for byte.
        EXPECT_EQ(0, memcmp(bytes.data() + nameSize, formWriter.GetData(), formWriter.GetSize()));
        EXPECT_EQ(std::vector<uint8_t>(20, 0), std::vector<uint8_t>(bytes.begin() + nameSize + formWriter.GetSize(),
                                                                    bytes.begin() + nameSize + formWriter.GetSize() + 20));
        EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), std::vector<uint8_t>(bytes.end() - 4, bytes.end()));
        DestroySingleObject(back);
    }
}

// The conversion keeps the five blob arrays as compiled, and names the keywords through the
// pass's name table.
TEST_F(CompiledShaderAsset, ConversionKeepsTheBlobArraysAndNumbersTheKeywords)
{
    const ShaderCompileResult result = Compile("Standard.shader");
    // Never filled or stored: this shader is here to supply the keyword space that the conversion
    // needs, and is destroyed at the end.
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    SerializedShader form;
    StoredShaderPrograms programs;
    std::string error;
    ASSERT_TRUE(ConvertCompiledShader(result.shader, shader->GetKeywordSpace(), form, programs, error)) << error;
    // The form of std::equal that takes both ends also compares lengths, so a truncated array
    // fails. It also works when the two containers are of different types, which == would not.
    EXPECT_TRUE(std::equal(programs.platforms.begin(), programs.platforms.end(), result.shader.platforms.begin(),
                           result.shader.platforms.end()));
    EXPECT_TRUE(std::equal(programs.offsets.begin(), programs.offsets.end(), result.shader.offsets.begin(),
                           result.shader.offsets.end()));
    EXPECT_TRUE(std::equal(programs.compressedLengths.begin(), programs.compressedLengths.end(),
                           result.shader.compressedLengths.begin(), result.shader.compressedLengths.end()));
    EXPECT_TRUE(std::equal(programs.decompressedLengths.begin(), programs.decompressedLengths.end(),
                           result.shader.decompressedLengths.begin(), result.shader.decompressedLengths.end()));
    EXPECT_TRUE(std::equal(programs.compressedBlob.begin(), programs.compressedBlob.end(),
                           result.shader.compressedBlob.begin(), result.shader.compressedBlob.end()));
    // The lit pass's variants: without keywords, with FOG_LINEAR and with DYNAMICLIGHTMAP_ON (two
    // sets, so never both), the two names of its table.
    const SerializedPass& lit = form.m_SubShaders[0].m_Passes[0];
    // Exactly two names, so a name the pass doesn't use would fail here.
    ASSERT_EQ(2u, lit.m_NameIndices.GetIndices().size());
    const int32_t fog = lit.m_NameIndices.GetIndices().at("FOG_LINEAR");
    const int32_t lightmap = lit.m_NameIndices.GetIndices().at("DYNAMICLIGHTMAP_ON");
    // The variants may come in any order, so the loop only notes which of the three it has met.
    bool plain = false, fogged = false, lightmapped = false;
    for (const SerializedSubProgram& variant : lit.m_Programs[kProgramSlotVertex].m_SubPrograms)
    {
        EXPECT_TRUE(variant.m_LocalKeywordIndices.empty());
        plain = plain || variant.m_GlobalKeywordIndices.empty();
        // Equal to a list of exactly one index, so a variant with both keywords would count as
        // neither. The cast is needed because braces don't allow narrowing from int32_t to
        // uint16_t.
        fogged = fogged || variant.m_GlobalKeywordIndices == StoredKeywordIndices{uint16_t(fog)};
        lightmapped = lightmapped || variant.m_GlobalKeywordIndices == StoredKeywordIndices{uint16_t(lightmap)};
    }
    EXPECT_TRUE(plain && fogged && lightmapped);
    DestroySingleObject(shader);
}

// Damaged compiler output is refused with its reason, before anything is stored.
TEST_F(CompiledShaderAsset, DamagedCompilerOutputIsRefused)
{
    const ShaderCompileResult result = Compile("Unlit.shader");
    // One kind of damage with a piece of the message it must produce. The damage is a plain
    // function pointer, so the lambdas can't capture; they work only on the copy they are given.
    struct Case
    {
        const char* what;
        void (*damage)(ShaderSourceCompiled&);
        const char* reason;
    };
    // The cases probe the edges of the checks. One extra byte on the last length is enough to
    // leave the blob. The offset 0xFFFFFFF0 lies so near the 32-bit limit that adding a length of
    // 16 would give 0, so a sum taken in 32 bits could look valid. Blob index 7 is more than the
    // platform's entries, and platform 5 is not among those compiled.
    const Case cases[] = {
        {"a directory array short", [](ShaderSourceCompiled& s) { s.offsets.pop_back(); }, "differ in length"},
        {"a part past the blob", [](ShaderSourceCompiled& s) { s.compressedLengths.back() += 1; },
         "lies outside the compressed blob"},
        {"an offset past the blob", [](ShaderSourceCompiled& s) { s.offsets.back() = 0xFFFFFFF0u; },
         "lies outside the compressed blob"},
        {"a blob index past the entries",
         [](ShaderSourceCompiled& s) { s.m_ParsedForm.m_SubShaders[0].m_Passes[0].progVertex.m_SubPrograms[0].m_BlobIndex = 7; },
         "names program entry 7 of platform 9"},
        {"a platform without programs",
         [](ShaderSourceCompiled& s) { s.m_ParsedForm.m_SubShaders[0].m_Passes[0].progFragment.m_SubPrograms[1].platform = 5; },
         "of platform 5, which the programs do not hold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so that the damage of one case can't cause the refusal in the
        // next.
        ShaderSourceCompiled damaged = result.shader;
        c.damage(damaged);
        std::string error;
        EXPECT_EQ(nullptr, CreateCompiledShaderToWrite(damaged, error));
        // The reason is checked as well as the refusal, since another check rejecting the shader
        // would also return null.
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
    // A variant without an entry is a record of its own.
    ShaderSourceCompiled recordOnly = result.shader;
    // 0xFFFFFFFF means that the variant has no entry, so it is accepted, whereas 7 above is
    // refused as out of range.
    recordOnly.m_ParsedForm.m_SubShaders[0].m_Passes[0].progVertex.m_SubPrograms[0].m_BlobIndex = 0xFFFFFFFFu;
    std::string error;
    Shader* shader = CreateCompiledShaderToWrite(recordOnly, error);
    ASSERT_NE(nullptr, shader) << error;
    DestroySingleObject(shader);
}

// A shader's fallback becomes its dependency shader; one that names a shader not written beside it
// is refused.
TEST_F(CompiledShaderAsset, NamedShadersBecomeDependencyShaders)
{
    const ShaderCompileResult unlit = Compile("Unlit.shader");
    const ShaderCompileResult standard = Compile("Standard.shader");
    std::string error;
    Shader* unlitShader = CreateCompiledShaderToWrite(unlit.shader, error);
    Shader* standardShader = CreateCompiledShaderToWrite(standard.shader, error);
    ASSERT_TRUE(unlitShader != nullptr && standardShader != nullptr) << error;
    // The fallback is the only shader that Standard names, so the list has this one element.
    EXPECT_EQ(std::vector<std::string>{"Unlit/Texture"}, GetShadersNamedBy(*standardShader->GetParsedForm()));

    // Links only among the shaders in the list; the one named has to be there too, even though it
    // already exists as an object.
    EXPECT_FALSE(LinkShaderDependencies({standardShader}, error));
    EXPECT_NE(std::string::npos, error.find("shader 'Standard' names the shader 'Unlit/Texture'")) << error;

    ASSERT_TRUE(LinkShaderDependencies({unlitShader, standardShader}, error)) << error;
    // Linked a second time on purpose: repeating the call must succeed and leave one dependency,
    // not two, as the comparison of the whole list below shows.
    ASSERT_TRUE(LinkShaderDependencies({unlitShader, standardShader}, error)) << error;
    EXPECT_TRUE(unlitShader->GetDependencies().empty());
    EXPECT_EQ(Shader::DependencyIDs{unlitShader->GetInstanceID()}, standardShader->GetDependencies());

    // Use-passes and named dependencies count too, each shader once.
    SerializedShader form;
    // A form built by hand, with no shader behind it, since GetShadersNamedBy reads nothing but
    // the form.
    form.m_FallbackName = "A/B";
    form.m_Dependencies.emplace_back().to = "C";
    // Repeats the fallback, and must not appear twice in the result.
    form.m_Dependencies.emplace_back().to = "A/B";
    SerializedPass& use = form.m_SubShaders.emplace_back().m_Passes.emplace_back();
    use.m_Type = kSerializedPassUse;
    // A use-pass names a shader and a pass together. The part after the last slash is the pass, so
    // "D/E/PASS" gives the shader "D/E".
    use.m_UseName = "D/E/PASS";
    EXPECT_EQ((std::vector<std::string>{"A/B", "C", "D/E"}), GetShadersNamedBy(form));
    DestroySingleObject(standardShader);
    DestroySingleObject(unlitShader);
}

// `inspect` shows each entry as the engine's entry reader makes it, also for a file stored without
// type trees (as the built-in resources are).
TEST_F(CompiledShaderAsset, InspectShowsTheEntryHeaders)
{
    const ShaderCompileResult result = Compile("Internal-ErrorShader.shader");
    for (bool typeTrees : {true, false})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        std::string error;
        Shader* shader = CreateCompiledShaderToWrite(result.shader, error);
        ASSERT_NE(nullptr, shader) << error;
        // A file of its own for each round, so the second can't pass by reading what the first
        // wrote.
        const std::string path = PathOf(typeTrees ? "trees.assets" : "plain.assets");
        // Only the file is wanted here, so the shader read back is destroyed at once; reading it
        // still proves that the engine accepts the file in both forms.
        DestroySingleObject(WriteAndRead(*shader, path, typeTrees));
        DestroySingleObject(shader);
        std::ostringstream out, err;
        // Zero means success; on any other result the text written to err is shown.
        EXPECT_EQ(0, InspectShaderAssets(path, out, err)) << err.str();
        const std::string text = out.str();
        // Each piece is searched for anywhere in the output, so order is not checked. Pieces that
        // end in a comma leave out what follows, such as code sizes; those that end in a line
        // break fix the whole rest of the line. The same matrix appears at 1 as a loose parameter
        // and at 64 inside VGlobals: a 4 by 4 float matrix takes 64 bytes, so two fill the 128 and
        // the second starts at 64.
        for (const char* line :
             {"    part 0: platform 9, ", "    part 1: platform 14, ",
              "        version 201806140, type 4, 0 global and 0 local keywords, code ",
              "        version 201806140, type 23, ", "        version 201806140, type 24, ",
              "        channels 0->13\n", "        matrix tevra_MatrixVP at 1, 4 rows\n",
              "        constant buffer VGlobals 128 bytes, 0 vectors, 2 matrices, 0 structures\n",
              "          matrix tevra_MatrixVP at 64, 4 rows\n", "        constant-buffer binding VGlobals slot 0\n"})
            EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
    }
}
