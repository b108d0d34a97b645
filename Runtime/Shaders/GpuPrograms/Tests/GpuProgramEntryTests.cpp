// Program entries of a shader's blob read into sub-program records: every entry layout by
// version, the member placement of dotted names, channel bindings, the resource kinds, and the
// refusal of damaged entries (cut at each field, counts past the end, code longer than the rest).
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramEntry.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Writes an entry as shader data stores it: little-endian words, texts padded to 4 bytes. Marks
// remember where each field starts, for the cuts.
class EntryWriter
{
public:
    // Takes the lowest byte first whatever the host's byte order: 0x100 becomes 00 01 00 00.
    // Returning the writer lets a whole record be written as one chain.
    EntryWriter& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // The stored length leaves out the padding. "FOG_LINEAR" takes 4 + 10 + 2 = 16 bytes, while
    // "_LOCAL_B" with its 8 characters needs no padding and takes 12. Padding is counted from the
    // entry's start, which works because everything before a text is a multiple of 4 bytes.
    EntryWriter& Text(const std::string& text)
    {
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Call it before writing the field, as it notes the current end of the bytes. The order of the
    // marks matters too: the cut test picks a keyword by its mark number.
    EntryWriter& Mark()
    {
        fieldStarts.push_back(bytes.size());
        return *this;
    }
    // A parameter: name, type, rows, columns, is-matrix, array size, index.
    EntryWriter& Parameter(const std::string& name, uint32_t type, uint32_t rows, uint32_t columns, bool matrix,
                           uint32_t arraySize, uint32_t index)
    {
        // One mark covers all seven fields, so the cut test cuts a parameter at its name and not
        // between its words.
        Mark().Text(name).Word(type).Word(rows).Word(columns).Word(matrix ? 1 : 0).Word(arraySize).Word(index);
        return *this;
    }

    std::vector<uint8_t> bytes;
    std::vector<size_t> fieldStarts;
};

// Owns the record it receives and frees it at the end of the scope, also when an ASSERT leaves the
// test early. The offset starts at a value that differs from the expected 60 and 76, so a reader
// that never wrote it would be noticed.
struct Program
{
    SerializedSubProgram* record = nullptr;
    uint32_t codeOffset = 0xDEADu;
    ~Program()
    {
        if (record != nullptr)
            TEVRA_DELETE(record, kMemShader);
    }
};

class GpuProgramEntryTest : public testing::Test
{
protected:
    void SetUp() override { CreateLocalKeywordSpace(m_Space, m_Global); }

    // SIZE_MAX stands for the whole vector. A smaller size passes a shortened entry while the
    // remaining bytes stay in memory behind it, so a refusal has to come from the size and not
    // from the contents. Use a new Program for each call, because a record already in it is
    // overwritten without being freed.
    void Parse(const std::vector<uint8_t>& bytes, Program& out, size_t size = SIZE_MAX)
    {
        out.record =
            CreateSubProgramFromEntry(bytes.data(), size == SIZE_MAX ? bytes.size() : size, &out.codeOffset, m_Space);
    }

    // The common head: version, type 23, four statistics, keywords, and the code "CODE!" (5
    // bytes, padded).
    static void WriteHead(EntryWriter& w, uint32_t version, const std::vector<std::string>& global,
                          const std::vector<std::string>& local)
    {
        // The marks made here are numbered 0 for the version, 1 for the type, 2 to 5 for the
        // statistics, 6 for the global keyword count and from 7 on for the global names.
        w.Mark().Word(version).Mark().Word(23);
        for (uint32_t i = 0; i < 4; ++i)
            w.Mark().Word(100 + i);
        w.Mark().Word(static_cast<uint32_t>(global.size()));
        for (const std::string& name : global)
            w.Mark().Text(name);
        // For older versions the local names are dropped without a trace, which lets FullEntry
        // pass the same lists for each version.
        if (version > kShaderEntryNoLocalKeywords)
        {
            w.Mark().Word(static_cast<uint32_t>(local.size()));
            for (const std::string& name : local)
                w.Mark().Text(name);
        }
        // The length says 5 although 8 bytes follow: a reader has to skip the padding itself to
        // find the next field.
        w.Mark().Word(5);
        w.bytes.insert(w.bytes.end(), {'C', 'O', 'D', 'E', '!', 0, 0, 0});
    }

    // A whole entry of the version with a bit of everything: channels (3,5) then (4,5) and
    // (6,-1), a loose vector, one constant buffer with a value and a structure, and one resource
    // of each kind plus an unknown one.
    static EntryWriter FullEntry(uint32_t version)
    {
        EntryWriter w;
        WriteHead(w, version, {"FOG_LINEAR", "_TEST_A"}, {"_LOCAL_B"});
        // The first word is a ready-made source mask, to which the reader adds a bit for each
        // pair's source; the second is the number of (source, target) pairs.
        w.Mark().Word(0x100).Mark().Word(3);
        w.Mark().Word(3).Mark().Word(5).Mark().Word(4).Mark().Word(5).Mark().Word(6).Mark().Word(0xFFFFFFFFu);
        w.Mark().Word(2);
        // Group 0: loose values.
        w.Mark().Text("$Globals").Mark().Word(0).Mark().Word(1);
        // The group's size of 0 is what marks its values as loose: the test finds _Color in the
        // record's own list and no constant buffer named $Globals.
        w.Parameter("_Color", 0, 1, 4, false, 0, 0);
        // Newer entries carry a structure count in each group, so even a group without structures
        // needs this 0. Without it the next group's name length would be taken for the count.
        if (version > kShaderEntryNoStructures)
            w.Mark().Word(0);
        // Group 1: a constant buffer.
        w.Mark().Text("PerDraw").Mark().Word(256).Mark().Word(2);
        w.Parameter("_World", 0, 4, 4, true, 0, 0);
        w.Parameter("lights.color", 0, 1, 4, false, 0, 64);
        if (version > kShaderEntryNoStructures)
        {
            w.Mark().Word(1);
            // After the name come the index 128, the array size 4, the structure size 32 and the
            // member count 2.
            w.Mark().Text("lights").Mark().Word(128).Mark().Word(4).Mark().Word(32).Mark().Word(2);
            w.Parameter("position", 0, 1, 3, false, 0, 0);
            w.Parameter("shadow", 0, 4, 4, true, 0, 16);
        }
        w.Mark().Word(6);
        // A texture: slot 2, sampler 7, dimension 2 (3 for the packed form), multisampled.
        w.Mark().Text("_MainTex").Mark().Word(0).Mark().Word(2);
        // Three encodings of the same texture. The packed form has the sampler 7 in a word of its
        // own and flags (3 << 1) | 1 = 7, with multisampling in bit 0 and the dimension above it.
        // The older forms share one word, (7 << 8) | 2 = 0x702, with the dimension in the low 8
        // bits and the sampler above. The middle form adds a flags word, and the oldest has no
        // place for multisampling, so false is expected there.
        if (version > kShaderEntryPackedTextureExtra)
            w.Mark().Word(7).Mark().Word((3u << 1) | 1u);
        else if (version > kShaderEntryNoTextureFlags)
            w.Mark().Word((7u << 8) | 2u).Mark().Word(1);
        else
            w.Mark().Word((7u << 8) | 2u);
        // Each non-texture resource is a name, a kind, an index and one extra word. The extra word
        // matters for kind 3, where it is the original index 9, and for kind 4, where it is the
        // sampler value 0x55.
        w.Mark().Text("PerDraw").Mark().Word(1).Mark().Word(4).Mark().Word(0);
        w.Mark().Text("_Data").Mark().Word(2).Mark().Word(5).Mark().Word(0);
        w.Mark().Text("_Output").Mark().Word(3).Mark().Word(1).Mark().Word(9);
        w.Mark().Text("sampler_Linear").Mark().Word(4).Mark().Word(6).Mark().Word(0x55);
        // Kind 9 is unknown to the reader. The entry must still be accepted, and none of the
        // resource lists may grow because of it.
        w.Mark().Text("_Odd").Mark().Word(9).Mark().Word(1).Mark().Word(2);
        w.Mark();
        return w;
    }

    // Declared before the space that is set up with it, so it is destroyed after the space.
    ShaderGlobalKeywordMap m_Global;
    ShaderLocalKeywordSpace m_Space;
};
} // namespace

// Each version limit appears as itself and plus one, so a comparison that is off by one in the
// reader fails on one side of the limit. The oldest version is tried as the lowest accepted value.
TEST_F(GpuProgramEntryTest, EveryVersionLayoutReadsItsFields)
{
    const struct
    {
        uint32_t version;
        bool localKeywords, structures;
        int32_t samplerIndex, dimension;
        bool multiSampled;
    } cases[] = {
        {kShaderEntryOldestVersion, false, false, 7, 2, false},
        {kShaderEntryNoStructures, false, false, 7, 2, false},
        {kShaderEntryNoStructures + 1, false, true, 7, 2, false},
        {kShaderEntryNoTextureFlags, false, true, 7, 2, false},
        {kShaderEntryNoTextureFlags + 1, false, true, 7, 2, true},
        {kShaderEntryPackedTextureExtra, false, true, 7, 2, true},
        {kShaderEntryPackedTextureExtra + 1, false, true, 7, 3, true},
        {kShaderEntryNoLocalKeywords, false, true, 7, 3, true},
        {kShaderEntryNoLocalKeywords + 1, true, true, 7, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Run again for each case, because the older versions expect _LOCAL_B to be absent from
        // the local map.
        SetUp();
        const EntryWriter w = FullEntry(c.version);
        Program program;
        Parse(w.bytes, program);
        ASSERT_NE(program.record, nullptr);
        const SerializedSubProgram& p = *program.record;
        EXPECT_EQ(p.m_GpuProgramType, 23);
        // The entry has no field for the tier or the blob index, so these two values come from the
        // reader and not from the bytes.
        EXPECT_EQ(p.m_ShaderHardwareTier, 3);
        EXPECT_EQ(p.m_BlobIndex, SerializedSubProgram::kNoBlobIndex);
        EXPECT_TRUE(p.m_KeywordSet.IsEnabled(m_Global.Find("FOG_LINEAR")));
        EXPECT_TRUE(p.m_KeywordSet.IsEnabled(m_Global.Find("_TEST_A")));
        EXPECT_EQ(m_Space.localMap.Find("_LOCAL_B") >= 0, c.localKeywords);
        if (c.localKeywords)
        {
            EXPECT_TRUE(p.m_KeywordSet.IsEnabled(m_Space.localMap.Find("_LOCAL_B")));
        }

        // Seven words and two keyword texts of 16 and 12 bytes, then 16 bytes of local keywords,
        // then the code length.
        EXPECT_EQ(program.codeOffset, c.localKeywords ? 76u : 60u);
        ASSERT_EQ(p.m_ProgramCode.size(), 5u);
        EXPECT_EQ(std::memcmp(p.m_ProgramCode.data(), "CODE!", 5), 0);

        // (3,5) then (4,5) leave one binding (4,5); (6,-1) adds only its bit.
        ASSERT_EQ(p.m_Channels.m_Channels.size(), 1u);
        EXPECT_EQ(p.m_Channels.m_Channels[0].source, 4);
        EXPECT_EQ(p.m_Channels.m_Channels[0].target, 5);
        // 0x100 | 8 | 16 | 64 = 0x158. Source 3 keeps its bit here although its binding was
        // replaced, whereas the used mask below follows the remaining binding and is 0x10.
        EXPECT_EQ(p.m_Channels.m_SourceMap, 0x100u | (1u << 3) | (1u << 4) | (1u << 6));
        EXPECT_EQ(p.m_Channels.GetUsedSourceMask(), 1u << 4);

        ASSERT_EQ(p.m_VectorParams.size(), 1u);
        EXPECT_EQ(p.m_VectorParams[0].m_NameText, "_Color");
        EXPECT_EQ(p.m_VectorParams[0].m_Dim, 4);
        ASSERT_EQ(p.m_ConstantBuffers.size(), 1u);
        const SerializedSubProgram::ConstantBuffer& cb = p.m_ConstantBuffers[0];
        EXPECT_EQ(cb.m_NameText, "PerDraw");
        EXPECT_EQ(cb.m_Size, 256);
        ASSERT_EQ(cb.m_MatrixParams.size(), 1u);
        EXPECT_EQ(cb.m_MatrixParams[0].m_NameText, "_World");
        EXPECT_EQ(cb.m_MatrixParams[0].m_RowCount, 4);
        // The dotted value comes before its structure: it stays a value of the buffer.
        ASSERT_EQ(cb.m_VectorParams.size(), 1u);
        EXPECT_EQ(cb.m_VectorParams[0].m_NameText, "lights.color");
        EXPECT_EQ(cb.m_VectorParams[0].m_Index, 64);
        if (c.structures)
        {
            ASSERT_EQ(cb.m_StructParams.size(), 1u);
            const SerializedSubProgram::StructParameter& s = cb.m_StructParams[0];
            EXPECT_EQ(s.m_NameText, "lights");
            EXPECT_EQ(s.m_Index, 128);
            EXPECT_EQ(s.m_ArraySize, 4);
            EXPECT_EQ(s.m_StructSize, 32);
            ASSERT_EQ(s.m_VectorMembers.size(), 1u);
            EXPECT_EQ(s.m_VectorMembers[0].m_NameText, "position");
            EXPECT_EQ(s.m_VectorMembers[0].m_Dim, 3);
            ASSERT_EQ(s.m_MatrixMembers.size(), 1u);
            EXPECT_EQ(s.m_MatrixMembers[0].m_NameText, "shadow");
            EXPECT_EQ(s.m_MatrixMembers[0].m_Index, 16);
        }
        else
            EXPECT_TRUE(cb.m_StructParams.empty());

        ASSERT_EQ(p.m_TextureParams.size(), 1u);
        EXPECT_EQ(p.m_TextureParams[0].m_NameText, "_MainTex");
        EXPECT_EQ(p.m_TextureParams[0].m_Index, 2);
        EXPECT_EQ(p.m_TextureParams[0].m_SamplerIndex, c.samplerIndex);
        EXPECT_EQ(p.m_TextureParams[0].m_Dim, c.dimension);
        EXPECT_EQ(p.m_TextureParams[0].m_MultiSampled, c.multiSampled);
        ASSERT_EQ(p.m_ConstantBufferBindings.size(), 1u);
        EXPECT_EQ(p.m_ConstantBufferBindings[0].m_Index, 4);
        ASSERT_EQ(p.m_BufferParams.size(), 1u);
        EXPECT_EQ(p.m_BufferParams[0].m_NameText, "_Data");
        EXPECT_EQ(p.m_BufferParams[0].m_Index, 5);
        EXPECT_EQ(p.m_BufferParams[0].m_NameIndex, -1);
        ASSERT_EQ(p.m_UAVParams.size(), 1u);
        EXPECT_EQ(p.m_UAVParams[0].m_Index, 1);
        EXPECT_EQ(p.m_UAVParams[0].m_OriginalIndex, 9);
        ASSERT_EQ(p.m_Samplers.size(), 1u);
        EXPECT_EQ(p.m_Samplers[0].sampler, 0x55u);
        EXPECT_EQ(p.m_Samplers[0].bindPoint, 6);
    }
}

// The 24 bits above the dimension are all ones, so the word is 0xFFFFFF04. The sampler must come
// out as -1 and not as 0xFFFFFF, and the dimension 4 must not be disturbed.
TEST_F(GpuProgramEntryTest, AnOldTextureWithAllSamplerBitsHasNoSampler)
{
    EntryWriter w;
    WriteHead(w, kShaderEntryNoTextureFlags, {}, {});
    // Source mask, channel count and group count are 0, then one resource is announced. This
    // version has no texture flags, so the entry ends with the texture's extra word.
    w.Word(0).Word(0).Word(0).Word(1);
    w.Text("_Tex").Word(0).Word(3).Word((0xFFFFFFu << 8) | 4u);
    Program program;
    Parse(w.bytes, program);
    ASSERT_NE(program.record, nullptr);
    ASSERT_EQ(program.record->m_TextureParams.size(), 1u);
    EXPECT_EQ(program.record->m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_EQ(program.record->m_TextureParams[0].m_Dim, 4);
}

TEST_F(GpuProgramEntryTest, TooShortOrTooOldEntriesAreRefused)
{
    // An entry that ends right after a resource count of 0 is a whole entry; trailing bytes are
    // ignored.
    EntryWriter minimal;
    WriteHead(minimal, kShaderEntryOldestVersion, {}, {});
    minimal.Word(0).Word(0).Word(0).Word(0);
    {
        Program program;
        Parse(minimal.bytes, program);
        EXPECT_NE(program.record, nullptr);
        minimal.Word(0xABCDEF);
        Program trailing;
        Parse(minimal.bytes, trailing);
        EXPECT_NE(trailing.record, nullptr);
    }
    {
        LogCapture capture;
        Program program;
        // Seven bytes hold the whole version but just three bytes of the type, so it is the second
        // read that has to fail.
        Parse(minimal.bytes, program, 7);
        EXPECT_EQ(program.record, nullptr);
        EXPECT_TRUE(capture.Contains("damaged")) << capture.Text();
    }
    // One below the oldest version, with an otherwise complete body, so that the version alone can
    // cause the refusal. The log has to name it: 201609010 - 1 = 201609009.
    EntryWriter old;
    WriteHead(old, kShaderEntryOldestVersion - 1, {}, {});
    old.Word(0).Word(0).Word(0).Word(0);
    LogCapture capture;
    Program program;
    Parse(old.bytes, program);
    EXPECT_EQ(program.record, nullptr);
    EXPECT_TRUE(capture.Contains("201609009")) << capture.Text();
    Program nothing;
    // The typed zero selects the overload with a size; a bare 0 could also be converted to the end
    // pointer and would be ambiguous. It also covers a null codeOffset.
    nothing.record = CreateSubProgramFromEntry(nullptr, size_t{0}, nullptr, m_Space);
    EXPECT_EQ(nothing.record, nullptr);
}

TEST_F(GpuProgramEntryTest, AnEntryCutAtAnyFieldIsRefused)
{
    // The first version lacks structures, texture flags and local keywords, the second has them
    // all, so the cuts reach both the short and the long layout. The uint32_t{} wrappers give the
    // list a single element type.
    for (uint32_t version : {uint32_t{kShaderEntryNoStructures}, uint32_t{kShaderEntryNoLocalKeywords} + 1})
    {
        const EntryWriter w = FullEntry(version);
        // Every field start but the last mark (the entry's end) cuts off a needed field.
        for (size_t i = 0; i + 1 < w.fieldStarts.size(); ++i)
        {
            const size_t cut = w.fieldStarts[i];
            LogCapture capture;
            Program program;
            Parse(w.bytes, program, cut);
            EXPECT_EQ(program.record, nullptr) << "version " << version << " cut at " << cut;
            EXPECT_TRUE(capture.Contains("Shader program entry")) << capture.Text();
        }
        // Cutting into the middle of a text or its padding refuses too.
        for (size_t cut : {w.fieldStarts[8] + 5, w.fieldStarts[8] + 11})
        {
            LogCapture capture;
            Program program;
            Parse(w.bytes, program, cut);
            EXPECT_EQ(program.record, nullptr) << cut;
        }
    }
}

// Starts from a valid entry and damages one count or length at a time, so a refusal can be traced
// to that word.
TEST_F(GpuProgramEntryTest, CountsAndLengthsPastTheEndAreRefused)
{
    const uint32_t version = kShaderEntryNoLocalKeywords + 1;
    const EntryWriter good = FullEntry(version);
    // Position of each patched word, found from the layout of FullEntry.
    const size_t globalCount = 6 * 4;
    const size_t firstKeywordLength = globalCount + 4;
    // 24 + 4 + 16 + 12 = 56. The later positions build on it: the code length at 72, the channel
    // count at 88 behind the code and the source mask, and the group count at 116 behind three
    // pairs of 8 bytes.
    const size_t localCount = 6 * 4 + 4 + 4 + 12 + 4 + 8;
    const size_t codeLength = localCount + 4 + 12;
    const size_t channelCount = codeLength + 4 + 8 + 4;
    const size_t groupCount = channelCount + 4 + 24;
    // The six resources take 28, 24, 24, 24, 32 and 20 bytes.
    const size_t resourceCountFromEnd = good.bytes.size() - (28 + 24 + 24 + 24 + 32 + 20) - 4;
    // Several values aim at 32-bit arithmetic. 0x40000000 channels of 8 bytes make 2^33, which is
    // 0 in 32 bits, and 0x10000000 groups of at least 16 bytes make 2^32, again 0. The resource
    // count 7 is the opposite case: one more than there are, so the seventh would start exactly at
    // the end.
    const struct
    {
        const char* what;
        size_t position;
        uint32_t original, value;
    } cases[] = {
        {"global keyword count", globalCount, 2, 0xFFFFFFFFu},
        {"keyword length", firstKeywordLength, 10, 0x7FFFFFFFu},
        {"keyword length padding", firstKeywordLength, 10, static_cast<uint32_t>(good.bytes.size())},
        {"local keyword count", localCount, 1, 1000},
        {"code longer than the rest", codeLength, 5, static_cast<uint32_t>(good.bytes.size())},
        {"code length", codeLength, 5, 0xFFFFFFFCu},
        {"channel count", channelCount, 3, 0x40000000u},
        {"group count", groupCount, 2, 0x10000000u},
        {"resource count", resourceCountFromEnd, 6, 7},
    };
    auto wordAt = [](const std::vector<uint8_t>& bytes, size_t position)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(bytes[position + i]) << (8 * i);
        return value;
    };
    for (const auto& c : cases)
    {
        // These two checks tie the positions to FullEntry. When its layout changes they stop the
        // test, where otherwise a wrong word would be patched and the refusal would prove nothing.
        ASSERT_LT(c.position + 4, good.bytes.size()) << c.what;
        ASSERT_EQ(wordAt(good.bytes, c.position), c.original) << c.what;
        std::vector<uint8_t> bytes = good.bytes;
        for (int i = 0; i < 4; ++i)
            bytes[c.position + i] = static_cast<uint8_t>(c.value >> (8 * i));
        LogCapture capture;
        Program program;
        Parse(bytes, program);
        EXPECT_EQ(program.record, nullptr) << c.what;
        EXPECT_TRUE(capture.Contains("damaged")) << c.what << ": " << capture.Text();
    }
}
