// Shaders written by DataBuilder through the engine's transfer, read back by the engine from the
// serialized file (through its stored type tree), and reported by `inspect`.
#include <gtest/gtest.h>
#include <lz4.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/ShaderAssetFile.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Gives each test a temporary folder and a running engine without graphics. The engine is needed
// because reading the shader back creates a registered object and uses the global keyword map.
class ShaderAssetFile : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        // Must come before the initialization below, which sets up the engine, object model
        // included, for this test.
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an engine
        // that did not start; TearDown is still called.
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
    }
    void TearDown() override
    {
        CleanupEngine();
        TemporaryFolderTest::TearDown();
    }
};

// Fills a form with one property, one sub-shader and one pass with a vertex and a fragment
// variant. The report lines at the end of the test quote these values, so a change here has to be
// repeated there. Each reference from emplace_back stays valid because nothing more is added to
// its vector while it is in use.
void FillForm(SerializedShader& form)
{
    form.m_Name = "Tevra/Written";
    form.m_FallbackName = "Tevra/Unlit";
    SerializedProperty& color = form.m_PropInfo.m_Props.emplace_back();
    color.m_Name = "_Color";
    color.m_DefValue[0] = color.m_DefValue[1] = color.m_DefValue[2] = color.m_DefValue[3] = 1;
    SerializedSubShader& sub = form.m_SubShaders.emplace_back();
    sub.m_LOD = 100;
    sub.m_Tags.tags[kTagQueue] = ShaderTags::GetTagID("Geometry");
    SerializedPass& pass = sub.m_Passes.emplace_back();
    pass.m_State.m_Name = "FORWARD";
    pass.m_State.zWrite.val = 1;
    // Culling is given by a property's name and not by a constant, which the report shows in
    // brackets as [_Cull].
    pass.m_State.culling.name = FastPropertyName::FromName("_Cull");
    pass.m_Tags.tags[kTagLightMode] = ShaderTags::GetTagID("ForwardBase");
    // Binary 110: bits 1 and 2, one for each of the program slots filled below.
    pass.m_ProgramMask = 6;
    for (int slot : {int(kProgramSlotVertex), int(kProgramSlotFragment)})
    {
        SerializedSubProgram& variant = pass.m_Programs[slot].m_SubPrograms.emplace_back();
        // Slots 1 and 2 become blob indices 0 and 1, the order in which MakePrograms lays out the
        // vertex and fragment entries.
        variant.m_BlobIndex = uint32_t(slot - 1);
        variant.m_GpuProgramType = 25;
        variant.m_TextureParams.emplace_back().m_NameText = "_MainTex";
        variant.m_KeywordSet.Enable(GetGlobalKeywordMap().Create("FOG_EXP2"));
    }
}

StoredShaderPrograms MakePrograms()
{
    // One part for Metal and one for OpenGL ES 3, two entries each.
    StoredShaderPrograms programs;
    for (uint32_t platform : {14u, 9u})
    {
        // The table of a part in little-endian words: 2 entries, then an offset and a size for
        // each. The table takes 4 + 2 * 8 = 20 bytes, so entry 0 is the 4 bytes at 20 and entry 1
        // the 8 bytes at 24, which makes 32 bytes in all.
        std::vector<uint8_t> part = {2, 0, 0, 0, 20, 0, 0, 0, 4, 0, 0, 0, 24, 0, 0, 0, 8, 0, 0, 0};
        part.insert(part.end(), {'v', 'e', 'r', 't', 'f', 'r', 'a', 'g', 'm', 'e', 'n', 't'});
        // Replaces the 'v' of entry 0 with the platform number. Without this both parts would be
        // equal, and the test could not tell from which one the engine read.
        part[20] = uint8_t(platform);
        // Sized for LZ4's worst case, since a text this short may grow when compressed, then cut
        // to the length that was really written.
        std::vector<uint8_t> packed(size_t(LZ4_compressBound(int(part.size()))));
        packed.resize(size_t(LZ4_compress_default(reinterpret_cast<const char*>(part.data()),
                                                  reinterpret_cast<char*>(packed.data()), int(part.size()),
                                                  int(packed.size()))));
        programs.platforms.push_back(platform);
        // The offset is the blob's size before this part is appended, so it has to be taken ahead
        // of the insert below.
        programs.offsets.push_back(uint32_t(programs.compressedBlob.size()));
        programs.compressedLengths.push_back(uint32_t(packed.size()));
        programs.decompressedLengths.push_back(uint32_t(part.size()));
        programs.compressedBlob.insert(programs.compressedBlob.end(), packed.begin(), packed.end());
    }
    return programs;
}
} // namespace

TEST_F(ShaderAssetFile, WrittenShaderReadsBackThroughTheEngine)
{
    SerializedShader form;
    FillForm(form);
    const StoredShaderPrograms programs = MakePrograms();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteShaderAsset("Written", form, &programs, bytes, error)) << error;
    const std::string path = PathOf("written.shader");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(SerializedFile::kOpenSucceeded, file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(),
                                                                   7168, false, 0, 0, SerializedFile::kWholeStream));
    Shader* shader = NewObjectUnregistered<Shader>();
    // The object needs its instance ID and registration before the file reads its data into it.
    Object::AllocateInstanceIDAndRegister(shader);
    EXPECT_TRUE(file->ReadObject(kShaderAssetLocalID, 1, true, nullptr, nullptr, *shader));
    // The file is let go before any check, so everything below has to come from what the shader
    // itself holds.
    file->Release();

    // The parsed form comes back as it went out; the Null renderer reads part 0 (Metal's).
    ASSERT_NE(nullptr, shader->GetParsedForm());
    EXPECT_STREQ("Tevra/Written", shader->GetShaderName());
    EXPECT_TRUE(shader->IsBaked());
    // The form read back carries the stored keyword and name tables, which FillForm did not make.
    // They are added to a copy, with the shader's own keyword space, so that the two forms can be
    // compared.
    SerializedShader expected = form;
    for (SerializedPass& pass : expected.m_SubShaders[0].m_Passes)
        WriteStoredKeywordAndNameTables(pass, shader->GetKeywordSpace());
    // Both forms are written out and compared as bytes, which covers every transferred field
    // without naming it. The sizes are asserted first, because the comparison reads as many bytes
    // from both.
    BinaryWrite wanted, got;
    expected.Transfer(wanted);
    shader->GetParsedForm()->Transfer(got);
    ASSERT_EQ(wanted.GetSize(), got.GetSize());
    EXPECT_EQ(0, memcmp(wanted.GetData(), got.GetData(), got.GetSize()));
    const SerializedSubProgram& vertex =
        shader->GetParsedForm()->m_SubShaders[0].m_Passes[0].m_Programs[kProgramSlotVertex].m_SubPrograms[0];
    EXPECT_EQ("_MainTex", std::string(vertex.m_TextureParams[0].m_NameText.c_str()));
    EXPECT_TRUE(vertex.m_KeywordSet.IsEnabled(GetGlobalKeywordMap().Find("FOG_EXP2")));
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(shader->GetBinaryData(1, data, size));
    EXPECT_EQ("fragment", std::string(reinterpret_cast<const char*>(data), size));
    ASSERT_TRUE(shader->GetBinaryData(0, data, size));
    EXPECT_EQ(14, data[0]); // Metal's part

    std::ostringstream report;
    ReportShader(*shader, &programs, report);
    // The report is already text by now, so the shader can go before its lines are checked.
    DestroySingleObject(shader);
    const std::string text = report.str();
    for (const char* line : {"  name 'Tevra/Written', baked", "  fallback 'Tevra/Unlit'", "  sub-shader 0: LOD 100, tags {QUEUE: Geometry}, 1 passes",
                             "    pass 0 'FORWARD' normal, programs 0x6", "zWrite 1", "culling [_Cull]",
                             "        fragment: 1 variants", "blob 1, tier 3, type 25", "keywords [FOG_EXP2] local []",
                             "            texture _MainTex slot -1", "    part 1: platform 9, 32 bytes, 2 entries",
                             "      entry 1: 8 bytes at 24"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;

    std::ostringstream out, err;
    // The same programs reported once more, this time starting from the file on disk and not from
    // the object in memory.
    EXPECT_EQ(0, InspectShaderAssets(path, out, err)) << err.str();
    EXPECT_NE(std::string::npos, out.str().find("part 0: platform 14, 32 bytes, 2 entries")) << out.str();
    EXPECT_NE(std::string::npos, out.str().find("running platform's programs: 32 bytes")) << out.str();
}
