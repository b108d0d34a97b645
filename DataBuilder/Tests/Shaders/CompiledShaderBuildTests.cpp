// Shaders compiled by the offline compiler, built by the player's runtime shader build on the
// OpenGL ES 3 and Metal devices: variants naming program entries, and every shader the bundle
// ships.
#include <gtest/gtest.h>
#include <lz4.h>
#include <algorithm>
#include <string>
#include <vector>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/ShaderCompiler.h"
#include "DataBuilder/ShaderProgramEntryWriter.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/Tests/ShaderBuildTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Writes a shader with BinaryWrite, reads the bytes into a second Shader object and awakens that
// one, so the checks run on what came through serialization and not on the object that was
// written. One test makes its program entries by hand and goes through BuildWithEntries; the
// others start from shader source and CreateCompiledShaderToWrite. The order matters: register the
// new object, transfer, link dependencies where a test does so, and only then awaken. Each test
// runs once per renderer, and the expectations that differ between the two branch on GetParam or
// IsMetal.
class CompiledShaderBuildTest : public ShaderBuildTest
{
protected:
    // The shader as the player reads it: written with one program part for the device's platform
    // holding entries, read into a fresh shader (which decompresses the part) and awakened.
    Shader* BuildWithEntries(const char* name, const SerializedShader& form,
                             const std::vector<std::vector<uint8_t>>& entries)
    {
        // This object only carries the data to the writer; the shader that is returned and checked
        // is the second one, created below.
        Shader* source = NewShader(name, form);
        const std::vector<uint8_t> raw = BuildShaderBlobPart(entries);
        // LZ4_compressBound gives the worst-case size, which can exceed the input, so the
        // compression cannot run out of room here.
        std::vector<uint8_t> packed(size_t(LZ4_compressBound(int(raw.size()))));
        const int size =
            LZ4_compress_default(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(packed.data()),
                                 int(raw.size()), int(packed.size()));
        // The four lists run in parallel, one element per platform. With a single platform its
        // part starts at offset 0 and spans the whole compressed blob.
        StoredShaderPrograms programs;
        programs.platforms.push_back(uint32_t(GetShaderCompilerPlatform(GetParam())));
        programs.offsets.push_back(0);
        programs.compressedLengths.push_back(uint32_t(size));
        // LZ4 does not store the unpacked size in the block, so it has to travel beside the data
        // for the reader to size its output.
        programs.decompressedLengths.push_back(uint32_t(raw.size()));
        // Only the first size bytes were written by the compressor; the rest of packed is unused
        // slack from the worst-case allocation and must not reach the blob.
        programs.compressedBlob.assign(packed.begin(), packed.begin() + size);
        source->SetStoredProgramsForWriting(programs);
        BinaryWrite writer;
        source->VirtualTransfer(writer);
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        m_Shaders.push_back(shader);
        // The reader is handed the writer's own buffer, so the writer has to stay alive until the
        // transfer is done.
        BinaryRead reader(writer.GetData(), writer.GetSize());
        shader->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        // Checked before awakening, so that a failure to unpack the part shows up here and not
        // later as missing variants.
        EXPECT_FALSE(shader->GetDecompressedBlob().empty());
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }
    // Gives the serialized form of one entry, so a test can hand it on whole or cut it short
    // before it goes into a part.
    static std::vector<uint8_t> EntryBytes(const ShaderProgramEntry& entry)
    {
        std::vector<uint8_t> bytes;
        WriteShaderProgramEntry(entry, bytes);
        return bytes;
    }
};

// The renderers are passed as int, which is why comparisons with GetParam cast the enum value.
INSTANTIATE_TEST_SUITE_P(OpenGLES3AndMetal, CompiledShaderBuildTest,
                         testing::Values(int(kGfxRendererOpenGLES3x), int(kGfxRendererMetal)));

// A variant naming a program entry takes its type, code, keywords, channels and parameters from
// the entry; an entry of a type the device cannot run drops the variant, and an entry that does
// not parse leaves the stored record with a warning.
TEST_P(CompiledShaderBuildTest, VariantsNamingEntriesAreBuiltFromTheEntries)
{
    ShaderProgramEntry vertex;
    vertex.programType = uint32_t(VertexType());
    vertex.globalKeywords = {"FOG_LINEAR"};
    vertex.code = {'c', 'o', 'd', 'e'};
    // The first numbers, 0 and 3, are the bits set in the mask below: 1 << 0 plus 1 << 3 is 9.
    vertex.channels = {{0, 13}, {3, 14}};
    vertex.sourceMap = 0x9;
    // This group is left without a name, so its parameter is expected among the plain value
    // parameters; the named group after it is expected as a constant buffer.
    ShaderEntryGroup& globals = vertex.groups.emplace_back();
    ShaderEntryParameter& tint = globals.params.emplace_back();
    tint.name = "_Tint";
    tint.columnCount = 4;
    ShaderEntryGroup& buffer = vertex.groups.emplace_back();
    buffer.name = "VGlobals";
    // Chosen not to be a multiple of 16: the built buffer is expected to report 80, the next
    // multiple above 70.
    buffer.size = 70;
    ShaderEntryParameter& matrix = buffer.params.emplace_back();
    matrix.name = "_Transform";
    matrix.isMatrix = true;
    matrix.rowCount = 4;
    matrix.columnCount = 4;
    ShaderEntryResource& texture = vertex.resources.emplace_back();
    texture.name = "_MainTex";
    texture.index = 2;
    texture.extra = 2;
    // The value 2 sits above the lowest bit, so the stored flags are 4 while that bit stays clear.
    texture.flags = 2 << 1;
    // Copied once vertex is complete, so the two entries differ in program type alone and nothing
    // else can explain why one is dropped.
    ShaderProgramEntry foreign = vertex;
    foreign.programType = uint32_t(IsMetal() ? kGlesProgramType : 23);
    std::vector<uint8_t> cut = EntryBytes(vertex);
    // Keeps just the first 40 bytes, so the entry ends before its data does and cannot be parsed.
    cut.resize(40);

    SerializedPass pass = Pass("Entries");
    auto& variants = pass.m_Programs[kProgramSlotVertex].m_SubPrograms;
    // Starts from an empty list, so that the variants counted later can come from nothing but the
    // three indices added here.
    variants.clear();
    // Each index is the position of an entry in the list given to BuildWithEntries: 0 is the good
    // entry, 1 the foreign one, 2 the cut one.
    for (uint32_t index : {0u, 1u, 2u})
    {
        SerializedSubProgram& variant = variants.emplace_back();
        variant.m_BlobIndex = index;
    }
    // Has to exist before the build, because the warning is logged while the shader is built.
    LogCapture capture;
    Shader* shader = BuildWithEntries("Tevra/Entries", Form({pass}), {EntryBytes(vertex), EntryBytes(foreign), cut});
    // Exactly one warning for three entries: the cut entry gives it, and the foreign one is
    // dropped without this message.
    EXPECT_EQ(1u, CountOccurrences(capture.Text(), "Failed to load GpuProgram from binary shader data in "
                                                   "'Tevra/Entries'."))
        << capture.Text();
    EXPECT_EQ(0u, CountOccurrences(capture.Text(), "Encountered vertex attr")) << capture.Text();
    ASSERT_TRUE(shader->IsSupported());
    const ShaderProgram& program = *FirstPass(*shader).m_State.GetProgram(kShaderStageVertex);
    // The foreign entry's variant is gone; the unparsable one is built from its stored record.
    ASSERT_EQ(2, program.GetVariantCount());
    // Variant 0 comes from entry 0, so each value below can be traced back to a field set on
    // vertex.
    const ShaderSubProgram& built = program.GetVariant(0);
    EXPECT_EQ(VertexType(), built.m_ProgramType);
    EXPECT_EQ(std::string("code"), std::string(built.m_Code.begin(), built.m_Code.end()));
    EXPECT_TRUE(built.m_KeywordSet.IsEnabled(GetGlobalKeywordMap().Find("FOG_LINEAR")));
    EXPECT_EQ(0x9, built.m_ChannelMask);
    // Input slots are checked on Metal alone. Channels 0 and 3 get the consecutive slots 0 and 1,
    // not the numbers 13 and 14 written in the entry.
    if (IsMetal())
    {
        EXPECT_EQ(0, built.m_InputSlots[0]);
        EXPECT_EQ(1, built.m_InputSlots[3]);
    }
    const GpuProgramParameters& parameters = built.m_Parameters;
    // The size is asserted before element 0 is read. One value parameter means that _Tint is here
    // and _Transform is not, as that one belongs to the buffer.
    ASSERT_EQ(1u, parameters.GetValueParams().size());
    EXPECT_EQ(FastPropertyName::FromName("_Tint").index, parameters.GetValueParams()[0].m_NameIndex);
    ASSERT_EQ(1u, parameters.GetConstantBuffers().size());
    EXPECT_EQ(80, parameters.GetConstantBuffers()[0].m_Size);
    EXPECT_EQ(1u, parameters.GetConstantBuffers()[0].m_ValueParams.size());
    ASSERT_EQ(1u, parameters.GetTextureParams().size());
    EXPECT_EQ(2, parameters.GetTextureParams()[0].m_Index);
    EXPECT_EQ(2, parameters.GetTextureParams()[0].m_Dim);
    // Names from all three places have to be collected: the unnamed group, the buffer's contents
    // and the textures, and also the name of the buffer itself.
    const ShaderPropertyNameSet& used = FirstPass(*shader).m_UsedProperties;
    for (const char* name : {"_Tint", "_Transform", "_MainTex", "VGlobals"})
        EXPECT_NE(used.end(), std::find(used.begin(), used.end(), FastPropertyName::FromName(name).index)) << name;
    // Dropping the foreign variant closes the gap, so index 1 now holds the variant with blob
    // index 2. Its record was given nothing but that index, so the type is still the one it was
    // created with.
    EXPECT_EQ(0, program.GetVariant(1).m_ProgramType) << "the stored record's type";
}

// The shaders the bundle ships, compiled from Content/Shaders, written and read as the player reads
// them: every one builds with a variant per keyword set in each stage of each pass, and nothing
// is refused or renumbered.
TEST_P(CompiledShaderBuildTest, EveryBundleShaderBuildsWithAVariantForEachPass)
{
    const char* const kContentShaders[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader",
                                           "Internal-Colored.shader", "Unlit.shader", "Standard.shader"};
    // sources, loaded and variantsPerStage are filled in the order of the file list, so one index
    // means the same shader in all three.
    std::vector<Shader*> sources;
    std::vector<Shader*> loaded;
    std::vector<size_t> variantsPerStage;
    for (const char* file : kContentShaders)
    {
        ShaderCompileResult compiled;
        ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + file, compiled)) << file;
        std::string error;
        Shader* source = CreateCompiledShaderToWrite(compiled.shader, error);
        ASSERT_NE(nullptr, source) << error;
        sources.push_back(source);
        // Each stage holds one record per keyword set and platform, for two platforms.
        const SerializedPass& first = source->GetParsedForm()->m_SubShaders.at(0).m_Passes.at(0);
        // Taken now, because the sources are destroyed before the built shaders are checked. Four
        // records, for example, would mean two keyword sets and so two expected variants.
        variantsPerStage.push_back(first.m_Programs[kProgramSlotVertex].m_SubPrograms.size() / 2);
    }
    // Writing is a separate loop, so every source exists before the first is written and none is
    // destroyed until the last has been.
    for (Shader* source : sources)
    {
        BinaryWrite writer;
        source->VirtualTransfer(writer);
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        m_Shaders.push_back(shader);
        BinaryRead reader(writer.GetData(), writer.GetSize());
        shader->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError()) << source->GetShaderName();
        loaded.push_back(shader);
    }
    // The read dependency lists name the written shaders; the loaded ones stand in their place.
    for (Shader* source : sources)
        DestroySingleObject(source);
    std::string error;
    // Linking comes before any awakening, so the dependencies already point to loaded shaders when
    // the builds run.
    ASSERT_TRUE(LinkShaderDependencies(loaded, error)) << error;
    for (Shader* shader : loaded)
        shader->AwakeOnLoadingThread();
    // Capturing starts here, so the log checks below cover the messages of the AwakeFromLoad loop
    // and not those of the steps before it.
    LogCapture capture;
    for (Shader* shader : loaded)
    {
        // AwakeOnLoadingThread may already have finished the build; only shaders with work left go
        // through the second step.
        if (shader->IsBuildPending())
            shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    }
    EXPECT_FALSE(capture.Contains("Unsupported")) << capture.Text();
    EXPECT_FALSE(capture.Contains("not supported")) << capture.Text();
    EXPECT_FALSE(capture.Contains("Failed to")) << capture.Text();
    EXPECT_FALSE(capture.Contains("Encountered vertex attr")) << capture.Text();
    EXPECT_FALSE(capture.Contains("not found")) << capture.Text();
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        const Shader& shader = *loaded[i];
        SCOPED_TRACE(shader.GetShaderName());
        ASSERT_TRUE(shader.IsSupported());
        const ShaderImpl& runtime = *shader.GetRuntimeShader();
        // Without this and the pass count check below, a shader with nothing in it would skip the
        // loops and pass.
        ASSERT_GT(runtime.GetSubShaderCount(), 0);
        for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
        {
            const SubShader& sub = runtime.GetSubShader(s);
            ASSERT_GT(sub.GetPassCount(), 0);
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                const ShaderPass& pass = *sub.GetPass(p);
                SCOPED_TRACE(pass.m_Name.c_str());
                for (int stage : {int(kShaderStageVertex), int(kShaderStageFragment)})
                {
                    const ShaderProgram* program = pass.m_State.GetProgram(stage);
                    ASSERT_NE(nullptr, program) << "stage " << stage;
                    // The expected count was taken from the first pass of the first subshader, so
                    // it is compared there alone; the vertex stage's count is expected of the
                    // fragment stage too.
                    if (s == 0 && p == 0)
                    {
                        EXPECT_EQ(int(variantsPerStage[i]), program->GetVariantCount()) << "stage " << stage;
                    }
                    for (int v = 0; v < program->GetVariantCount(); ++v)
                    {
                        // The comparison of code works both ways: a fragment variant on OpenGL ES
                        // must have none, and the other three combinations of device and stage
                        // must have some.
                        const ShaderSubProgram& variant = program->GetVariant(v);
                        EXPECT_EQ(stage == kShaderStageVertex ? VertexType() : FragmentType(), variant.m_ProgramType);
                        // On OpenGL ES the fragment stage's code is the vertex stage's linked program.
                        EXPECT_EQ(!IsMetal() && stage == kShaderStageFragment, variant.m_Code.empty());
                    }
                }
            }
        }
    }
}

// A compiled grab pass reaches the player as a grab pass into the texture it names, before the
// pass that samples it.
TEST_P(CompiledShaderBuildTest, AGrabPassDirectiveBuildsAGrabPass)
{
    // The grab directive stands between the subshader and the pass, and the fragment code samples
    // the same name, _BehindTex, that the directive gives.
    const char text[] = R"(#pragma tevra shader "Test/GrabBuild"
#pragma tevra subshader
#pragma tevra grabpass _BehindTex
#pragma tevra pass "P"
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
uniform sampler2D _BehindTex;
layout(location = 0) out vec4 c;
void main() { c = texture(_BehindTex, vec2(0.5)); }
#endif
)";
    ShaderCompileResult compiled;
    ASSERT_TRUE(CompileShaderSource("grab.shader", text, compiled)) << compiled.errors[0];
    std::string error;
    Shader* source = CreateCompiledShaderToWrite(compiled.shader, error);
    ASSERT_NE(nullptr, source) << error;
    BinaryWrite writer;
    source->VirtualTransfer(writer);
    // The source can go as soon as it is written, since the reader works from the writer's bytes.
    DestroySingleObject(source);
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    m_Shaders.push_back(shader);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    shader->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // This text names no other shader, so there is no linking step before awakening.
    shader->AwakeOnLoadingThread();
    if (shader->IsBuildPending())
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_TRUE(shader->IsSupported());
    const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
    // The directive counts as a pass of its own: index 0 is the grab and index 1 is the pass named
    // P.
    ASSERT_EQ(2, sub.GetPassCount());
    EXPECT_EQ(ShaderPass::kPassGrab, sub.GetPass(0)->GetKind());
    EXPECT_EQ(FastPropertyName::FromName("_BehindTex"), sub.GetPass(0)->m_GrabTextureName);
    EXPECT_EQ(ShaderPass::kPassNormal, sub.GetPass(1)->GetKind());
    EXPECT_NE(nullptr, sub.GetPass(1)->m_State.GetProgram(kShaderStageVertex));
}
} // namespace

namespace
{
// The particle shader's procedural-instancing variant exists for the OpenGL ES devices only (no
// Metal device binds buffers to draws): built for Metal, the pass does not claim it, so no draw
// asks Metal for a variant that places no instances.
TEST_P(CompiledShaderBuildTest, TheProceduralInstancingVariantIsClaimedWhereItHasPrograms)
{
    ShaderCompileResult compiled;
    ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/Particles-AlphaBlended.shader", compiled));
    std::string error;
    Shader* source = CreateCompiledShaderToWrite(compiled.shader, error);
    ASSERT_NE(nullptr, source) << error;
    // The written form claims the variant whatever the device, as it serves both platforms. That
    // makes the flag's absence on Metal below a result of the build and not of the compiler.
    ASSERT_TRUE(source->GetParsedForm()->m_SubShaders.at(0).m_Passes.at(0).m_HasProceduralInstancingVariant);
    BinaryWrite writer;
    source->VirtualTransfer(writer);
    DestroySingleObject(source);
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    m_Shaders.push_back(shader);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    shader->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // Linking takes a list, so the single shader is wrapped in one.
    std::vector<Shader*> loaded{shader};
    ASSERT_TRUE(LinkShaderDependencies(loaded, error)) << error;
    shader->AwakeOnLoadingThread();
    if (shader->IsBuildPending())
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_NE(nullptr, shader->GetRuntimeShader());
    const ShaderPass& pass = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    const ShaderProgram& vertex = *pass.m_State.GetProgram(kShaderStageVertex);
    const bool gles = GetParam() == int(kGfxRendererOpenGLES3x);
    EXPECT_EQ(gles, pass.m_HasProceduralInstancingVariant);
    // The Metal build has to lose the variant itself and not just the flag, hence one variant
    // against two.
    EXPECT_EQ(gles ? 2 : 1, vertex.GetVariantCount());
    // The count alone does not tell which variant was kept, so the keyword sets are searched: one
    // must enable the procedural keyword on OpenGL ES and none may on Metal.
    bool placesInstances = false;
    for (int i = 0; i < vertex.GetVariantCount(); ++i)
        placesInstances = placesInstances || vertex.GetVariantKeywords(i).IsEnabled(kProceduralInstancingOnKeyword);
    EXPECT_EQ(gles, placesInstances);
}
} // namespace
