// The shader asset: its stored form as the player writes and reads it, the programs of the
// running platform decompressed and looked up by entry, damaged stored programs refused, and the
// refusal to copy a shader whose stored form is gone.
#include <gtest/gtest.h>
#include <lz4.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Compression/Compression.h"

namespace
{
// Builds shaders by hand, writes them to bytes, reads the bytes into fresh shaders and checks both
// the stream and what the reader made of it. The helpers at the top pack strings into program
// parts, compress them with LZ4 and list them in a StoredShaderPrograms, which a test hands to a
// shader before writing it. Reading then decompresses the part for the running renderer, and
// GetBinaryData returns single entries of it by index. The Null renderer runs here, so a read
// picks part 0. The fixture keeps the shaders it hands out and destroys them before the engine
// goes down.
typedef std::vector<uint8_t> Bytes;

// The low byte goes first whatever the host's byte order: 0x0102 becomes 02 01 00 00. Tests below
// depend on this order when they change one byte of a number by its position.
void Put32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A decompressed program part: entry count, directory, entries (each padded to 4).
Bytes MakePart(const std::vector<std::string>& entries)
{
    Bytes part;
    Put32(part, uint32_t(entries.size()));
    // Offsets count from the start of the part, so the first entry sits right behind the count and
    // the directory. For {"a", "bb"} that is 4 + 8 * 2 = 20; "a" takes 4 bytes with its padding,
    // so "bb" is listed at 24 and the part ends at 28.
    uint32_t offset = 4 + 8 * uint32_t(entries.size());
    for (const std::string& entry : entries)
    {
        Put32(part, offset);
        // The directory holds the true size, while the offset moves on by the padded one. A lookup
        // therefore returns "a" with size 1, without its three zero bytes.
        Put32(part, uint32_t(entry.size()));
        offset += (uint32_t(entry.size()) + 3) & ~3u;
    }
    for (const std::string& entry : entries)
    {
        part.insert(part.end(), entry.begin(), entry.end());
        // Has to pad exactly as the offset sum above does, or the entries would drift away from
        // their listed offsets. The two agree because the directory itself ends on a multiple of
        // 4.
        part.resize((part.size() + 3) & ~size_t(3), 0);
    }
    return part;
}

// An LZ4 block does not record its own packed or unpacked length, so both have to be kept beside
// it. LZ4_compressBound gives room for the worst case, in which the output is longer than the
// input; the buffer is then cut to the size really written.
Bytes Compress(const Bytes& raw)
{
    Bytes out(size_t(LZ4_compressBound(int(raw.size()))));
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(out.data()),
                                          int(raw.size()), int(out.size()));
    out.resize(size_t(size));
    return out;
}

// Programs of two platforms, one part each.
StoredShaderPrograms MakePrograms(const std::vector<uint32_t>& platforms,
                                  const std::vector<std::vector<std::string>>& parts)
{
    StoredShaderPrograms programs;
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        // The four lists run in parallel: one index gives the platform, the start and both lengths
        // of a part. The caller must pass at least as many parts as platforms.
        const Bytes raw = MakePart(parts[i]);
        const Bytes packed = Compress(raw);
        programs.platforms.push_back(platforms[i]);
        // Taken before the block is appended, so it is the place where this block starts: 0 for
        // the first part, then the sum of the packed sizes before it.
        programs.offsets.push_back(uint32_t(programs.compressedBlob.size()));
        programs.compressedLengths.push_back(uint32_t(packed.size()));
        programs.decompressedLengths.push_back(uint32_t(raw.size()));
        programs.compressedBlob.insert(programs.compressedBlob.end(), packed.begin(), packed.end());
    }
    return programs;
}

// Remembers the shaders a test makes, so that they are destroyed even when a failed ASSERT leaves
// the test early.
class ShaderTest : public ShaderTestEngine
{
protected:
    void TearDown() override
    {
        // The shaders are engine objects and have to go while the engine still runs, so the base
        // TearDown comes last.
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        ShaderTestEngine::TearDown();
    }

    // A registered shader that was not awakened: its parsed form is there to fill.
    Shader* NewShader(const char* name)
    {
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName(name);
        m_Shaders.push_back(shader);
        return shader;
    }

    // Takes a shader it may change: writing rebuilds the name table of the parsed form and, where
    // the form is gone, puts an empty one in its place. The bytes are copied out because the
    // writer ends with this call.
    static Bytes Write(Shader& shader)
    {
        BinaryWrite writer;
        shader.VirtualTransfer(writer);
        return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    // The outcome is the reader's error flag, as the transfer itself reports nothing here. The
    // name in the stream replaces the shader's own, which is why tests can read into a shader
    // named "".
    static bool Read(Shader& shader, const Bytes& bytes)
    {
        BinaryRead reader(bytes.data(), bytes.size());
        shader.VirtualTransfer(reader);
        return !reader.HasError();
    }

    // One vertex variant with two parameter names and one keyword is enough to fill the pass's
    // name table on writing: "_Color" gets 0, "_MainTex" 1 and FOG_LINEAR 2.
    static void FillForm(SerializedShader& form)
    {
        form.m_Name = "Tevra/Stored";
        SerializedSubShader& sub = form.m_SubShaders.emplace_back();
        SerializedPass& pass = sub.m_Passes.emplace_back();
        pass.m_ProgramMask = 6;
        pass.m_State.m_Name = "BASE";
        SerializedSubProgram& variant = pass.m_Programs[kProgramSlotVertex].m_SubPrograms.emplace_back();
        variant.m_BlobIndex = 0;
        variant.m_VectorParams.emplace_back().m_NameText = "_Color";
        variant.m_TextureParams.emplace_back().m_NameText = "_MainTex";
        // The keyword set uses the numbering of the global map, while the stream refers to the
        // keyword by its place in the pass's name table. Reading has to turn that index back into
        // the global keyword.
        variant.m_KeywordSet.Enable(GetGlobalKeywordMap().Create("FOG_LINEAR"));
    }

    std::vector<Shader*> m_Shaders;
};
} // namespace

TEST_F(ShaderTest, WrittenShaderHasNoProgramsAndIsBaked)
{
    Shader* shader = NewShader("Stored");
    FillForm(*shader->GetParsedForm());
    const Bytes bytes = Write(*shader);

    // The parsed form as it went out: its name table rebuilt from the parameters and keywords.
    const SerializedPass& pass = shader->GetParsedForm()->m_SubShaders[0].m_Passes[0];
    ASSERT_EQ(3u, pass.m_NameIndices.GetIndices().size());
    EXPECT_EQ(0, pass.m_NameIndices.GetIndices().at("_Color"));
    EXPECT_EQ(1, pass.m_NameIndices.GetIndices().at("_MainTex"));
    EXPECT_EQ((StoredKeywordIndices{2}), pass.m_Programs[kProgramSlotVertex].m_SubPrograms[0].m_GlobalKeywordIndices);
    // A copy is transferred, so the shader's own form stays as the first write left it.
    SerializedShader form = *shader->GetParsedForm();
    BinaryWrite formWriter;
    form.Transfer(formWriter);

    // Name, parsed form, five empty lists, no dependencies, no textures, baked.
    ASSERT_GT(bytes.size(), formWriter.GetSize() + 32);
    // Found from the end, so the length of the name in front does not matter. The tail is eight
    // fields of 4 bytes: seven counts and the baked flag, 8 * 4 = 32.
    const size_t formStart = bytes.size() - formWriter.GetSize() - 32;
    EXPECT_EQ(0, memcmp(bytes.data() + formStart, formWriter.GetData(), formWriter.GetSize()));
    const Bytes tail(bytes.end() - 32, bytes.end());
    // Seven zero counts make the 28 bytes; the flag is a single byte 1 padded to 4.
    Bytes expected(28, 0);
    expected.insert(expected.end(), {1, 0, 0, 0});
    EXPECT_EQ(expected, tail);

    Shader* back = NewShader("");
    ASSERT_TRUE(Read(*back, bytes));
    EXPECT_TRUE(back->IsBaked());
    EXPECT_TRUE(back->GetDecompressedBlob().empty());
    EXPECT_STREQ("Tevra/Stored", back->GetShaderName());
    const SerializedSubProgram& variant =
        back->GetParsedForm()->m_SubShaders[0].m_Passes[0].m_Programs[kProgramSlotVertex].m_SubPrograms[0];
    EXPECT_EQ("_MainTex", std::string(variant.m_TextureParams[0].m_NameText.c_str()));
    EXPECT_TRUE(variant.m_KeywordSet.IsEnabled(GetGlobalKeywordMap().Find("FOG_LINEAR")));
    // A second write has to give the same bytes, which also catches a field that was read and then
    // lost but is not checked by name above.
    EXPECT_EQ(bytes, Write(*back));
}

TEST_F(ShaderTest, CopyingABuiltShaderIsRefusedOnce)
{
    Shader* shader = NewShader("Tevra/Built");
    FillForm(*shader->GetParsedForm());
    // With no name in the form, the log messages below have to take theirs from the object itself.
    shader->GetParsedForm()->m_Name.clear();
    {
        LogCapture capture;
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        EXPECT_TRUE(capture.Contains("Unsupported: 'Tevra/Built' - Setting to default shader."));
    }
    // Awakening has dropped the parsed form. The rest of the test rests on this, since a write now
    // has no form to store.
    ASSERT_EQ(nullptr, shader->GetParsedForm());
    EXPECT_FALSE(shader->IsSupported());

    Bytes first;
    {
        LogCapture capture;
        first = Write(*shader);
        EXPECT_TRUE(capture.Contains("Trying to clone shader (Tevra/Built) at runtime.\nAs we unload shader source data "
                                     "after loading it, we cannot create a copy, so error shader will be used instead."))
            << capture.Text();
    }
    // The refused copy left an empty form behind, and that is what went into the stream. The next
    // write finds this form, so it gives the same bytes but logs nothing.
    ASSERT_NE(nullptr, shader->GetParsedForm());
    EXPECT_TRUE(shader->GetParsedForm()->m_SubShaders.empty());
    LogCapture capture;
    EXPECT_EQ(first, Write(*shader));
    EXPECT_EQ("", capture.Text());

    Shader* copy = NewShader("");
    ASSERT_TRUE(Read(*copy, first));
    EXPECT_TRUE(copy->GetParsedForm()->m_SubShaders.empty());
    EXPECT_TRUE(copy->GetParsedForm()->m_PropInfo.m_Props.empty());
}

TEST_F(ShaderTest, PlatformPartByRenderer)
{
    // A part's number is its position in this list: platform 14 is part 0 and platform 9 is part
    // 1.
    const StoredShaderPrograms::Numbers platforms{14, 9};
    // The renderer number is turned into a platform number, which is then searched for in the
    // list. If it is not there, as with renderer 8 and platform 5, the result is still part 0, so
    // the message is what tells a fallback from a match.
    struct Case
    {
        int renderer;
        uint32_t part;
        const char* message;
    } cases[] = {
        {16, 0, nullptr}, // Metal
        {11, 1, nullptr}, // OpenGL ES 3
        {8, 0, "Desired shader compiler platform 5 is not available in shader blob"},
        {4, 0, nullptr}, // Null: part 0 without a search
        {17, 0, "Desired shader compiler platform 15 is not available in shader blob"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(c.part, SelectShaderBlobPart(platforms, c.renderer)) << c.renderer;
        if (c.message != nullptr)
            EXPECT_TRUE(capture.Contains(c.message)) << c.renderer << ": " << capture.Text();
        else
            EXPECT_EQ("", capture.Text()) << c.renderer;
    }
}

TEST_F(ShaderTest, ReadingDecompressesTheRunningPlatformsPart)
{
    Shader* writer = NewShader("Programs");
    FillForm(*writer->GetParsedForm());
    writer->SetStoredProgramsForWriting(MakePrograms({14, 9}, {{"metal entry", "second"}, {"gles"}}));
    const Bytes bytes = Write(*writer);

    Shader* shader = NewShader("");
    LogCapture capture;
    ASSERT_TRUE(Read(*shader, bytes));
    EXPECT_EQ("", capture.Text()); // the Null renderer takes part 0 without a message
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(shader->GetBinaryData(0, data, size));
    // The size is the 11 characters of the entry; the zero byte that pads it to 12 is not handed
    // out.
    EXPECT_EQ("metal entry", std::string(reinterpret_cast<const char*>(data), size));
    ASSERT_TRUE(shader->GetBinaryData(1, data, size));
    EXPECT_EQ("second", std::string(reinterpret_cast<const char*>(data), size));
    // Index 2 equals the entry count. The pointer still held "second" from the lookup before, so
    // the null below shows that a failed lookup clears it.
    EXPECT_FALSE(shader->GetBinaryData(2, data, size));
    EXPECT_EQ(nullptr, data);

    // A shader without programs has no entries.
    Shader* empty = NewShader("Empty");
    EXPECT_FALSE(empty->GetBinaryData(0, data, size));
}

// Damaged directories of stored programs leave the blob empty, with an error; lengths of 0 leave
// it as it was.
TEST_F(ShaderTest, DamagedStoredProgramsAreRefused)
{
    // Both parts unpack to 24 bytes: 4 for the count, 8 for the directory and 12 for the entry,
    // the 11 characters of "first entry" being padded.
    const StoredShaderPrograms good = MakePrograms({14, 9}, {{"first entry"}, {"second entry"}});
    struct Case
    {
        const char* name;
        // The wrapping case needs a range check that does not overflow: in 32 bits an offset of 20
        // plus 0xFFFFFFF0 is 4, which would seem to lie inside the blob. Adding 8 to a
        // decompressed length claims 32 bytes where the block yields 24.
        std::function<void(StoredShaderPrograms&)> damage;
        // The part asked for has to be the one that the damage reaches. Offsets cut to one element
        // still cover part 0, so that case asks for part 1.
        uint32_t part;
        const char* message; // null: no error and an untouched blob
    } cases[] = {
        {"offsets shorter than the platforms", [](StoredShaderPrograms& p) { p.offsets.resize(1); }, 1,
         "missing from the blob directory"},
        {"compressed lengths shorter", [](StoredShaderPrograms& p) { p.compressedLengths.clear(); }, 0,
         "missing from the blob directory"},
        {"no decompressed lengths", [](StoredShaderPrograms& p) { p.decompressedLengths.clear(); }, 0,
         "missing from the blob directory"},
        {"offset past the blob", [](StoredShaderPrograms& p) { p.offsets[1] = uint32_t(p.compressedBlob.size()); }, 1,
         "lies outside the compressed blob"},
        {"length past the blob", [](StoredShaderPrograms& p) { p.compressedLengths[1] += 5; }, 1,
         "lies outside the compressed blob"},
        {"offset and length wrapping", [](StoredShaderPrograms& p) { p.compressedLengths[1] = 0xFFFFFFF0u; }, 1,
         "lies outside the compressed blob"},
        {"short decompressed output", [](StoredShaderPrograms& p) { p.decompressedLengths[0] += 8; }, 0,
         "decompressed to"},
        {"cut block", [](StoredShaderPrograms& p) { p.compressedLengths[0] -= 3; }, 0, "decompressed to"},
        {"zero decompressed length", [](StoredShaderPrograms& p) { p.decompressedLengths[0] = 0; }, 0, nullptr},
        {"zero compressed length", [](StoredShaderPrograms& p) { p.compressedLengths[1] = 0; }, 1, nullptr},
        // LZ4 gives at most 255 bytes per compressed byte: a larger claim is refused before the
        // blob is sized by it.
        {"decompressed length of 4 GiB", [](StoredShaderPrograms& p) { p.decompressedLengths[0] = 0xFFFFFFFFu; }, 0,
         "more than its"},
        {"decompressed length one past the LZ4 bound",
         [](StoredShaderPrograms& p) { p.decompressedLengths[1] = p.compressedLengths[1] * 255 + 1; }, 1,
         "more than its"},
    };
    // LZ4 HC searches harder for matches but writes the same block format, so its decompressor
    // reads the blocks made by LZ4_compress_default.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    ASSERT_NE(nullptr, decompressor);
    for (const Case& c : cases)
    {
        // Each case damages its own copy, so no damage carries over to the next one.
        StoredShaderPrograms programs = good;
        c.damage(programs);
        // No part here unpacks to three sevens, so they tell a blob left alone from one that was
        // cleared or filled.
        Shader::Blob blob{7, 7, 7};
        LogCapture capture;
        // Measures memory growth during the call, because a claim of 0xFFFFFFFF bytes has to be
        // refused before memory is taken for it. The limit of 100 MiB lies far above the need of a
        // 24-byte part and far below 4 GiB.
        const size_t grown =
            PeakAllocationGrowth([&] { DecompressShaderBlobPart(*decompressor, programs, c.part, blob); });
        EXPECT_LT(grown, size_t(100) << 20) << c.name;
        if (c.message == nullptr)
        {
            EXPECT_EQ((Shader::Blob{7, 7, 7}), blob) << c.name;
            EXPECT_EQ("", capture.Text()) << c.name;
            continue;
        }
        EXPECT_TRUE(capture.Contains(c.message)) << c.name << ": " << capture.Text();
        // After an error the blob may be cleared or as it was; a partly decompressed part must not
        // remain in it.
        EXPECT_TRUE(blob.empty() || blob == (Shader::Blob{7, 7, 7})) << c.name;
    }
    // The good directory decompresses.
    Shader::Blob blob;
    DecompressShaderBlobPart(*decompressor, good, 1, blob);
    EXPECT_EQ(MakePart({"second entry"}), Bytes(blob.begin(), blob.end()));

    // A part as dense as LZ4 gets (a megabyte of one byte) is within the bound and decompresses.
    const Bytes flat(size_t(1) << 20, 'x');
    StoredShaderPrograms dense;
    dense.platforms = {14};
    const Bytes packed = Compress(flat);
    dense.compressedBlob.assign(packed.begin(), packed.end());
    dense.offsets = {0};
    dense.compressedLengths = {uint32_t(dense.compressedBlob.size())};
    dense.decompressedLengths = {uint32_t(flat.size())};
    // Checks the test data: unless the ratio comes close to 255, the case could not show that the
    // bound leaves room for real blocks.
    ASSERT_GT(flat.size() / dense.compressedBlob.size(), 200u);
    LogCapture capture;
    // The blob still holds the second part from above, so this also shows that old content is
    // replaced and not added to.
    DecompressShaderBlobPart(*decompressor, dense, 0, blob);
    EXPECT_EQ(flat, Bytes(blob.begin(), blob.end()));
    EXPECT_EQ("", capture.Text());
    DestroyDecompressor(decompressor, kMemTempAlloc);
}

// A decompressed part whose own directory is damaged gives no entry that reaches past its end.
TEST_F(ShaderTest, EntryLookupsStayInsideThePart)
{
    struct Case
    {
        const char* name;
        // Positions refer to the 28-byte part of {"a", "bb"}: byte 0 is the low byte of the count,
        // and entry 1 has its offset at 12 and its size at 16. A count of 200 lets index 150 pass,
        // but its directory record would start at 4 + 8 * 150 = 1204. A size of 0xF0 would end the
        // entry at 24 + 240 = 264.
        std::function<void(Bytes&)> damage;
        uint32_t index;
        bool found;
    } cases[] = {
        {"good", [](Bytes&) {}, 1, true},
        {"count past the directory", [](Bytes& b) { b[0] = 200; }, 150, false},
        {"entry past the end", [](Bytes& b) { b[4 + 8 + 4] = 0xF0; }, 1, false},
        {"offset past the end", [](Bytes& b) { b[4 + 8] = 0xFF, b[4 + 8 + 1] = 0xFF; }, 1, false},
        {"too short for a count", [](Bytes& b) { b.resize(3); }, 0, false},
    };
    for (const Case& c : cases)
    {
        Bytes part = MakePart({"a", "bb"});
        // The damage comes before compression and the lengths are taken after it, so the part
        // unpacks without error and the read succeeds. The bad numbers are left for GetBinaryData
        // to catch.
        c.damage(part);
        Shader* shader = NewShader(c.name);
        StoredShaderPrograms programs;
        // The number plays no part in the choice, as the Null renderer takes part 0 without a
        // search.
        programs.platforms = {21};
        programs.offsets = {0};
        const Bytes packed = Compress(part);
        programs.compressedBlob.assign(packed.begin(), packed.end());
        programs.compressedLengths = {uint32_t(packed.size())};
        programs.decompressedLengths = {uint32_t(part.size())};
        shader->SetStoredProgramsForWriting(programs);
        Shader* back = NewShader("");
        ASSERT_TRUE(Read(*back, Write(*shader))) << c.name;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(c.found, back->GetBinaryData(c.index, data, size)) << c.name;
        if (c.found)
        {
            EXPECT_EQ("bb", std::string(reinterpret_cast<const char*>(data), size));
        }
    }
}

// Truncated streams and counts past the end are refused without a crash.
TEST_F(ShaderTest, CorruptStreamsAreRefused)
{
    Shader* writer = NewShader("Corrupt");
    FillForm(*writer->GetParsedForm());
    writer->SetStoredProgramsForWriting(MakePrograms({14, 9}, {{"metal"}, {"gles"}}));
    const Bytes good = Write(*writer);
    LogCapture capture;
    // A step of 7 shares no factor with 4, so the cuts fall inside 4-byte fields as well as
    // between them. The first cut, at 0, gives an empty stream.
    for (size_t cut = 0; cut < good.size(); cut += 7)
    {
        Shader* shader = NewShader("");
        EXPECT_FALSE(Read(*shader, Bytes(good.begin(), good.begin() + ptrdiff_t(cut)))) << cut;
    }
    // Every count of the stream raised past what the rest could hold.
    for (size_t at = 0; at + 4 <= good.size(); at += 4)
    {
        Bytes bad = good;
        // The fourth byte is the highest of a little-endian number, so a count of 2 becomes
        // 0x7F000002, more than two billion.
        bad[at + 3] = 0x7F;
        Shader* shader = NewShader("");
        // The result is not checked, because some of these words are plain values and the stream
        // can still be readable with one of them changed. What has to hold is that an entry handed
        // out ends inside the blob.
        Read(*shader, bad);
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (shader->GetBinaryData(0, data, size))
        {
            EXPECT_LE(data + size, shader->GetDecompressedBlob().data() + shader->GetDecompressedBlob().size());
        }
    }
}

TEST_F(ShaderTest, ShaderMadeByCodeUsesTheErrorShader)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    // NewShader did not make this one, so it is listed by hand to be destroyed with the rest.
    m_Shaders.push_back(shader);
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    EXPECT_FALSE(shader->IsSupported());
    // Starts at 7 so that the 0 expected below has to come from the call.
    uint32_t index = 7;
    EXPECT_EQ(nullptr, shader->GetShadowCasterPassToUse(0, index));
    EXPECT_EQ(0u, index);
}

// The shader's own type tree: stored type names, versions and alignment, and a read through it.
TEST_F(ShaderTest, TypeTreeDescribesTheStoredFormAndReadsBack)
{
    Shader* shader = NewShader("Tree");
    FillForm(*shader->GetParsedForm());
    shader->SetStoredProgramsForWriting(MakePrograms({9, 14}, {{"gles"}, {"metal"}}));
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // The generator runs through the same VirtualTransfer as the writer, so the tree lists the
    // fields in the order in which their bytes are written.
    shader->VirtualTransfer(generate);
    struct Expected
    {
        const char* field;
        const char* type;
        int version;
        // Says whether the stream is padded after the field. A bool with this flag takes 4 bytes
        // instead of 1, so a wrong flag would shift what a reader finds in the fields behind it.
        bool alignsAfter;
    } expected[] = {
        {"m_ParsedForm", "SerializedShader", 1, false},  {"m_State", "SerializedShaderState", 2, false},
        {"data", "SerializedSubProgram", 3, false},      {"m_GlobalKeywordIndices", "vector", 1, true},
        {"rtSeparateBlend", "bool", 1, true},            {"m_HasProceduralInstancingVariant", "bool", 1, true},
        {"m_NonModifiableTextures", "map", 1, false},    {"m_ShaderIsBaked", "bool", 1, true},
        {"compressedBlob", "vector", 1, true},           {"m_NameIndices", "map", 1, false},
    };
    for (const Expected& e : expected)
    {
        int found = -1;
        for (int i = 0; i < tree.GetNodeCount() && found < 0; ++i)
        {
            // Both names are compared, since "data" alone could match the elements of other
            // arrays. The first match counts; -1 stays when there is none and must not reach
            // GetNode.
            if (std::string(tree.GetFieldName(i)) == e.field && std::string(tree.GetTypeName(i)) == e.type)
                found = i;
        }
        ASSERT_GE(found, 0) << e.field;
        EXPECT_EQ(e.version, tree.GetNode(found).m_Version) << e.field;
        EXPECT_EQ(e.alignsAfter, (tree.GetNode(found).m_MetaFlag & kMetaAlignAfter) != 0) << e.field;
    }

    BinaryWrite writer;
    shader->VirtualTransfer(writer);
    Shader* back = NewShader("");
    // This reader goes by the tree to find the fields in the bytes, so it fails if the two
    // disagree.
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    back->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_STREQ("Tevra/Stored", back->GetShaderName());
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(back->GetBinaryData(0, data, size));
    EXPECT_EQ("gles", std::string(reinterpret_cast<const char*>(data), size));
    // The same parsed form (the read shader has no programs of its own to write).
    BinaryWrite original, read;
    shader->GetParsedForm()->Transfer(original);
    back->GetParsedForm()->Transfer(read);
    EXPECT_EQ(Bytes(original.GetData(), original.GetData() + original.GetSize()),
              Bytes(read.GetData(), read.GetData() + read.GetSize()));
}

TEST_F(ShaderTest, RepeatedTextureNameKeepsItsFirstTexture)
{
    Shader* shader = NewShader("Textures");
    Bytes bytes = Write(*shader);
    // Replace the empty texture map before the baked flag with two pairs of one name.
    bytes.resize(bytes.size() - 8);
    // The 8 bytes cut off were the zero texture count and the padded baked flag; both are written
    // anew, the count now as 2. A pair takes 4 bytes of name length, 8 of name and 12 of
    // reference, 24 in all.
    Put32(bytes, 2);
    for (uint32_t id : {5u, 6u})
    {
        // "_MainTex" has 8 characters, a multiple of 4, so no padding follows it. A name of
        // another length might need some.
        Put32(bytes, 8);
        bytes.insert(bytes.end(), {'_', 'M', 'a', 'i', 'n', 'T', 'e', 'x'});
        Put32(bytes, id); // the file-ID slot holds the instance ID in a plain copy
        Put32(bytes, 0);
        Put32(bytes, 0);
    }
    bytes.insert(bytes.end(), {1, 0, 0, 0});
    Shader* back = NewShader("");
    ASSERT_TRUE(Read(*back, bytes));
    ASSERT_EQ(1u, back->GetNonModifiableTextures().size());
    EXPECT_EQ(5, back->GetNonModifiableTextures().at("_MainTex").GetInstanceID());
}
