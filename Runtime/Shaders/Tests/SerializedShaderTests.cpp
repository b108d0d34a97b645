// The stored parsed form of shaders: each record's plain stream and type tree, the older layouts
// the checked reader still reads, the name tables, and the refusal of counts the stream cannot
// hold.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Checks that stored shader records survive writing and reading, both as a plain byte stream and
// through a type tree that describes the stream. WritePlain and ReadPlain run a record's own
// Transfer with a binary writer or reader, so field order in Transfer is the stored format.
// ReadThroughTree adds the tree and lets a record of one layout be read into another. The small
// structs below imitate stored layouts by offering the same field names or the same bytes, and the
// tests feed them to the current records. Later tests pin exact bytes and refuse short streams.
template <class T>
std::vector<uint8_t> WritePlain(T& record)
{
    BinaryWrite writer;
    record.Transfer(writer);
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

template <class T>
bool ReadPlain(T& record, const std::vector<uint8_t>& bytes)
{
    BinaryRead reader(bytes.data(), bytes.size());
    record.Transfer(reader);
    return !reader.HasError();
}

// Writes source with its own tree and reads it into target through that tree.
template <class Source, class Target>
bool ReadThroughTree(Source& source, Target& target)
{
    // One Transfer method is run twice on source: first with the generator, which records the
    // fields in the tree, then with the writer, which stores their values. Both runs must take the
    // same branches, or the tree would describe a stream other than the one written.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", Source::GetTypeString(), kMetaNone);
    source.Transfer(generate);
    generate.EndTransfer();
    BinaryWrite writer;
    source.Transfer(writer);
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    // The root is opened under the source's type name, the name the tree was built with, whatever
    // the type of target. From there on target's own Transfer asks for fields, and the reader
    // finds them through the tree.
    reader.BeginTransfer("Base", Source::GetTypeString(), nullptr, true);
    target.Transfer(reader);
    reader.EndTransfer();
    return !reader.HasError();
}

// The record types under their stored names, for the tree helper.
template <class T, const char* kName>
struct Named : T
{
    // A static member here hides one of the same name in T, so ReadThroughTree gets kName for the
    // root when a Named type is the source.
    static const char* GetTypeString() { return kName; }
};
const char kStateName[] = "SerializedShaderState";
const char kSubProgramName[] = "SerializedSubProgram";
const char kPassName[] = "SerializedPass";
const char kFormName[] = "SerializedShader";

// The first layout of the render state: one blend state for the pass.
struct StateVersion1
{
    static const char* GetTypeString() { return "SerializedShaderState"; }
    core::string m_Name{"Old"};
    SerializedShaderFloatValue srcBlend{5}, destBlend{10}, srcBlendAlpha{1}, destBlendAlpha{0}, blendOp{2},
        blendOpAlpha{0}, colMask{7};
    SerializedShaderFloatValue zTest{4};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The blend fields stand directly in the state, with no rtBlend0 record around them, and
        // no version is set. Those are the marks of the old layout that the tree shows to the
        // reader.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(srcBlend, "srcBlend");
        transfer.Transfer(destBlend, "destBlend");
        transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
        transfer.Transfer(destBlendAlpha, "destBlendAlpha");
        transfer.Transfer(blendOp, "blendOp");
        transfer.Transfer(blendOpAlpha, "blendOpAlpha");
        transfer.Transfer(colMask, "colMask");
        transfer.Transfer(zTest, "zTest");
    }
};

// A version-2 state that stored no blend state for target 3.
struct StateWithoutTarget3
{
    static const char* GetTypeString() { return "SerializedShaderState"; }
    SerializedShaderRTBlendState blends[8];
    bool rtSeparateBlend = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, as the plain stream has no place for it here. With
        // if constexpr the call is not instantiated for the writer, which therefore needs no
        // SetVersion.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
            transfer.SetVersion(2);
        // Entry 3 is a filler that keeps each name at the index of its blend state; the loop skips
        // it, so neither the tree nor the stream gets a field for target 3.
        const char* names[8] = {"rtBlend0", "rtBlend1", "rtBlend2", "", "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
        for (int i = 0; i < 8; ++i)
        {
            if (i != 3)
                transfer.Transfer(blends[i], names[i]);
        }
        transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
        transfer.Align();
    }
};

// A version-2 sub-program with its one keyword list.
struct SubProgramVersion2
{
    static const char* GetTypeString() { return "SerializedSubProgram"; }
    uint32_t m_BlobIndex = 4;
    ParserBindChannels m_Channels;
    std::vector<uint16_t> m_KeywordIndices{3, 7};
    int8_t m_GpuProgramType = -1;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
            transfer.SetVersion(2);
        transfer.Transfer(m_BlobIndex, "m_BlobIndex");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_KeywordIndices, "m_KeywordIndices");
        transfer.Align();
        transfer.Transfer(m_GpuProgramType, "m_GpuProgramType");
    }
};

// A pass of the layout before procedural instancing, with one vertex variant.
struct PassBeforeProceduralInstancing
{
    static const char* GetTypeString() { return "SerializedPass"; }
    int32_t m_Type = 0;
    uint32_t m_ProgramMask = 6;
    SerializedProgram progVertex;
    bool m_HasInstancingVariant = true;
    bool storeProcedural = false;
    bool m_HasProceduralInstancingVariant = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_ProgramMask, "m_ProgramMask");
        transfer.Transfer(progVertex, "progVertex");
        transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
        // No version tells the two layouts apart here: the presence of this field in the tree
        // does, even though the value stored is false.
        if (storeProcedural)
            transfer.Transfer(m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant");
        transfer.Align();
    }
};

// A float value as text, a tag map and a name table as written by other writers.
struct StoredValueText
{
    // Same order as the stored float value, number then property name, but the name is free text.
    // The test can so write an empty name or the placeholder text itself, without going through
    // the property name table.
    float val = 0.5f;
    core::string name;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(val, "val");
        transfer.Transfer(name, "name");
    }
};
struct StoredTagTexts
{
    // A list of pairs is stored as a count followed by keys and values, the same bytes as a map,
    // so the plain reader takes it for a tag map. The first pair is in capitals to test the lookup
    // of tag names.
    std::vector<std::pair<core::string, core::string>> tags{{"LIGHTMODE", "SHADOWCASTER"}, {"Queue", ""}};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tags, "tags");
    }
};
struct StoredNameTexts
{
    // A list can hold "_MainTex" twice, which the map it is read into cannot. The indices 3 and 5
    // differ so that the test can tell which entry won.
    std::vector<std::pair<core::string, int32_t>> m_NameIndices{{"_MainTex", 3}, {"_MainTex", 5}, {"_Color", 1}};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NameIndices, "m_NameIndices");
    }
};

class SerializedShaderTest : public ShaderTestEngine
{
};
} // namespace

TEST_F(SerializedShaderTest, StateOfTheFirstLayoutReadsItsBlendIntoTarget0)
{
    StateVersion1 old;
    SerializedShaderState state;
    // The old layout has no such field. Starting from true shows that the read itself clears the
    // flag, instead of leaving what the record held before.
    state.rtSeparateBlend = true;
    ASSERT_TRUE(ReadThroughTree(old, state));
    EXPECT_EQ(5.0f, state.rtBlend[0].srcBlend.val);
    EXPECT_EQ(10.0f, state.rtBlend[0].destBlend.val);
    EXPECT_EQ(2.0f, state.rtBlend[0].blendOp.val);
    EXPECT_EQ(7.0f, state.rtBlend[0].colMask.val);
    EXPECT_EQ(-1, state.rtBlend[0].srcBlend.name.index);
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ(1.0f, state.rtBlend[i].srcBlend.val) << i;
        EXPECT_EQ(15.0f, state.rtBlend[i].colMask.val) << i;
    }
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(4.0f, state.zTest.val);
    EXPECT_EQ("Old", std::string(state.m_Name.c_str()));
}

TEST_F(SerializedShaderTest, StateMissingOneTargetKeepsItsDefaults)
{
    StateWithoutTarget3 stored;
    // All eight states get 9, including entry 3, which Transfer leaves out. A 9 in target 3 would
    // therefore mean that a neighbour's data had been read into it.
    for (SerializedShaderRTBlendState& blend : stored.blends)
        blend.srcBlend.val = 9;
    SerializedShaderState state;
    ASSERT_TRUE(ReadThroughTree(stored, state));
    EXPECT_EQ(9.0f, state.rtBlend[2].srcBlend.val);
    EXPECT_EQ(1.0f, state.rtBlend[3].srcBlend.val);
    EXPECT_EQ(15.0f, state.rtBlend[3].colMask.val);
    // Target 4 still gets its own data: fields are matched by name, so the gap does not shift the
    // later targets down by one.
    EXPECT_EQ(9.0f, state.rtBlend[4].srcBlend.val);
    EXPECT_TRUE(state.rtSeparateBlend);
}

TEST_F(SerializedShaderTest, PropertyNamesOfValues)
{
    struct Case
    {
        const char* stored; // null: written from a value without property
        int32_t (*expected)();
    } cases[] = {
        {nullptr, [] { return int32_t(-1); }},
        {"<noninit>", [] { return int32_t(-1); }},
        {"", [] { return int32_t(-1); }}, // a constant, not the empty name's id
        {"_Cutoff", [] { return FastPropertyName::FromName("_Cutoff").index; }},
    };
    for (const Case& c : cases)
    {
        SerializedShaderFloatValue value(0.5f);
        std::vector<uint8_t> bytes;
        if (c.stored == nullptr)
        {
            bytes = WritePlain(value);
            // 4 bytes of float, then the text "<noninit>" padded to 12.
            ASSERT_EQ(20u, bytes.size());
            // The characters start at byte 8, behind the 4-byte float and the 4-byte text length;
            // 8 plus the padded 12 gives the 20 above.
            EXPECT_EQ(0, memcmp(bytes.data() + 8, "<noninit>", 9));
        }
        else
        {
            StoredValueText text;
            text.name = c.stored;
            bytes = WritePlain(text);
        }
        SerializedShaderFloatValue back;
        // Preloaded with another property so that a read that leaves the name alone fails the
        // cases expecting -1.
        back.name = FastPropertyName::FromName("_Other");
        ASSERT_TRUE(ReadPlain(back, bytes)) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(0.5f, back.val);
        EXPECT_EQ(c.expected(), back.name.index) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(SerializedShaderTest, TagMapsInternWithoutRegardToCase)
{
    SerializedTagMap a, b;
    a.tags[ShaderTags::GetTagID("LightMode")] = ShaderTags::GetTagID("ShadowCaster");
    std::vector<uint8_t> bytes = WritePlain(a);
    SerializedTagMap readA;
    ASSERT_TRUE(ReadPlain(readA, bytes));

    StoredTagTexts upper;
    SerializedTagMap readB;
    ASSERT_TRUE(ReadPlain(readB, WritePlain(upper)));
    EXPECT_EQ(readA.tags.at(kTagLightMode), readB.tags.at(kTagLightMode));
    EXPECT_EQ(kTagShadowCaster, readB.tags.at(kTagLightMode));
    EXPECT_EQ(0, readB.tags.at(kTagQueue)); // an empty value is no tag value
}

TEST_F(SerializedShaderTest, SubProgramOfVersion2ReadsItsKeywordsAsGlobal)
{
    SubProgramVersion2 old;
    Named<SerializedSubProgram, kSubProgramName> sub;
    ASSERT_TRUE(ReadThroughTree(old, sub));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((StoredKeywordIndices{3, 7}), sub.m_GlobalKeywordIndices);
    EXPECT_TRUE(sub.m_LocalKeywordIndices.empty());
    EXPECT_EQ(4u, sub.m_BlobIndex);
    EXPECT_EQ(-1, sub.m_GpuProgramType); // the stored byte 0xFF, sign-extended
}

// The same two bindings are read from both layouts, and the channel numbers may change just where
// the procedural flag is absent. Renumbering a record that has the flag would spoil numbers that
// are already current.
TEST_F(SerializedShaderTest, PassesBeforeProceduralInstancingHaveTheirChannelsRenumbered)
{
    for (bool storeProcedural : {false, true})
    {
        PassBeforeProceduralInstancing old;
        old.storeProcedural = storeProcedural;
        SerializedSubProgram& variant = old.progVertex.m_SubPrograms.emplace_back();
        variant.m_Channels.m_Channels = {ShaderBindChannel{7, 1}, ShaderBindChannel{3, 2}};
        variant.m_Channels.m_SourceMap = 0x88;
        Named<SerializedPass, kPassName> pass;
        ASSERT_TRUE(ReadThroughTree(old, pass));
        ASSERT_EQ(1u, pass.m_Programs[kProgramSlotVertex].m_SubPrograms.size());
        const SerializedSubProgram& read = pass.m_Programs[kProgramSlotVertex].m_SubPrograms[0];
        EXPECT_TRUE(pass.m_HasInstancingVariant);
        if (storeProcedural)
        {
            // With the field stored, even as false, source 7 and map 0x88 come through unchanged
            // and the override flag stays off.
            EXPECT_FALSE(read.m_OverrideBlobChannels);
            EXPECT_EQ(7, read.m_Channels.m_Channels[0].source);
            EXPECT_EQ(0x88u, read.m_Channels.m_SourceMap);
            continue;
        }
        EXPECT_TRUE(read.m_OverrideBlobChannels);
        // The targets change along with the sources: the first binding goes from source 7, target
        // 1 to source 2, target 2, and the second from source 3, target 2 to source 4, target 1.
        EXPECT_EQ(2, read.m_Channels.m_Channels[0].source);
        EXPECT_EQ(2, read.m_Channels.m_Channels[0].target);
        EXPECT_EQ(4, read.m_Channels.m_Channels[1].source);
        EXPECT_EQ(1, read.m_Channels.m_Channels[1].target);
        EXPECT_EQ(0x14u, read.m_Channels.m_SourceMap); // bit 3 up one, bit 7 to bit 2
    }
}

TEST_F(SerializedShaderTest, RepeatedNameOfTheNameTableKeepsItsFirstIndex)
{
    StoredNameTexts stored;
    std::vector<uint8_t> bytes = WritePlain(stored);
    // The rest of a pass, defaults, after the table.
    SerializedPass defaults;
    std::vector<uint8_t> full = WritePlain(defaults);
    // A default pass starts with its name table, stored as a 4-byte count of 0. Skipping those 4
    // bytes lets the hand-made table take its place in front of the remaining fields.
    bytes.insert(bytes.end(), full.begin() + 4, full.end());
    SerializedPass pass;
    ASSERT_TRUE(ReadPlain(pass, bytes));
    ASSERT_EQ(2u, pass.m_NameIndices.GetIndices().size());
    EXPECT_EQ(3, pass.m_NameIndices.GetIndices().at("_MainTex"));
}

TEST_F(SerializedShaderTest, PlainSubProgramWithOneBinding)
{
    SerializedSubProgram sub;
    sub.m_BlobIndex = 9;
    sub.m_Channels.m_Channels = {ShaderBindChannel{0, 1}};
    sub.m_Channels.m_SourceMap = 1;
    sub.m_ShaderHardwareTier = 3;
    sub.m_GpuProgramType = 25;
    sub.m_ShaderRequirements = 0x40;
    const std::vector<uint8_t> bytes = WritePlain(sub);
    const std::vector<uint8_t> expected = {9, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, // index, channels, map
                                           0, 0, 0, 0, 0, 0, 0, 0,                         // keyword lists
                                           3, 25, 0, 0,                                    // tier, type
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // eight lists
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_EQ(expected, bytes);
    // The bytes add up to 16 for index, channels and map, 8 for keyword lists, 4 for tier and
    // type, 32 for the eight list counts and 4 for the requirements: 64, so the least size is 60.
    EXPECT_EQ(SerializedSubProgram::kMinStoredSize + 4, bytes.size()); // one binding and its padding
    SerializedSubProgram back;
    back.m_VectorParams.resize(3); // a stored count of 0 empties the list
    ASSERT_TRUE(ReadPlain(back, bytes));
    EXPECT_EQ(9u, back.m_BlobIndex);
    EXPECT_TRUE(back.m_VectorParams.empty());
    EXPECT_EQ(25, back.m_GpuProgramType);
    EXPECT_EQ(0x40, back.m_ShaderRequirements);
    ASSERT_EQ(1u, back.m_Channels.m_Channels.size());
    EXPECT_EQ(1, back.m_Channels.m_Channels[0].target);
}

// A whole parsed form goes through both writers and both readers unchanged.
TEST_F(SerializedShaderTest, ParsedFormRoundTrips)
{
    SerializedShader form;
    form.m_Name = "Tevra/Test";
    form.m_FallbackName = "Tevra/Unlit";
    form.m_Dependencies.push_back({core::string("BaseMap"), core::string("Tevra/Base")});
    SerializedProperty& prop = form.m_PropInfo.m_Props.emplace_back();
    prop.m_Name = "_Color";
    prop.m_Type = SerializedProperty::kColor;
    prop.m_DefValue[2] = 0.5f;
    prop.m_DefTexture.m_DefaultName = "white";
    prop.m_Attributes.push_back(core::string("HDR"));
    SerializedSubShader& sub = form.m_SubShaders.emplace_back();
    sub.m_LOD = 200;
    sub.m_Tags.tags[kTagQueue] = ShaderTags::GetTagID("Transparent");
    SerializedPass& pass = sub.m_Passes.emplace_back();
    pass.m_ProgramMask = 6;
    pass.m_State.m_Name = "FORWARD";
    pass.m_State.zWrite.val = 1;
    pass.m_State.culling.name = FastPropertyName::FromName("_Cull");
    pass.m_State.rtBlend[5].destBlend.val = 6;
    pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::GetTagID("ForwardBase");
    pass.m_NameIndices.Add("_Color");
    SerializedSubProgram& variant = pass.m_Programs[kProgramSlotFragment].m_SubPrograms.emplace_back();
    variant.m_BlobIndex = 1;
    SerializedSubProgram::VectorParameter& vector = variant.m_VectorParams.emplace_back();
    vector.m_NameIndex = 0;
    vector.m_Dim = 4;
    SerializedSubProgram::ConstantBuffer& buffer = variant.m_ConstantBuffers.emplace_back();
    buffer.m_Size = 64;
    buffer.m_StructParams.emplace_back().m_VectorMembers.emplace_back().m_Index = 16;
    variant.m_Samplers.push_back(SerializedSubProgram::SamplerParameter{0x101, 2});
    // Adding a second pass may move the first in memory, so the reference pass must not be used
    // after this line.
    SerializedPass& grab = sub.m_Passes.emplace_back();
    grab.m_Type = kSerializedPassGrab;
    grab.m_TextureName = "_GrabTexture";

    const std::vector<uint8_t> plain = WritePlain(form);
    auto check = [&](SerializedShader& back) {
        // Writing the record again and comparing with the first stream covers the stored fields in
        // one step. The picked values after it guard against a field that Transfer misses in both
        // directions, which equal bytes would not show.
        EXPECT_EQ(plain, WritePlain(back));
        ASSERT_EQ(1u, back.m_SubShaders.size());
        ASSERT_EQ(2u, back.m_SubShaders[0].m_Passes.size());
        const SerializedPass& p = back.m_SubShaders[0].m_Passes[0];
        EXPECT_EQ(FastPropertyName::FromName("_Cull"), p.m_State.culling.name);
        EXPECT_EQ(6.0f, p.m_State.rtBlend[5].destBlend.val);
        EXPECT_EQ(16, p.m_Programs[kProgramSlotFragment].m_SubPrograms[0].m_ConstantBuffers[0].m_StructParams[0]
                          .m_VectorMembers[0]
                          .m_Index);
        EXPECT_TRUE(p.m_Programs[0].m_SubPrograms.empty());
        EXPECT_EQ(kSerializedPassGrab, back.m_SubShaders[0].m_Passes[1].m_Type);
        EXPECT_EQ("_GrabTexture", std::string(back.m_SubShaders[0].m_Passes[1].m_TextureName.c_str()));
    };
    SerializedShader plainBack;
    ASSERT_TRUE(ReadPlain(plainBack, plain));
    check(plainBack);
    Named<SerializedShader, kFormName> source;
    static_cast<SerializedShader&>(source) = form;
    Named<SerializedShader, kFormName> treeBack;
    ASSERT_TRUE(ReadThroughTree(source, treeBack));
    check(treeBack);
}

// Counts that the bytes left cannot hold are refused before a list is sized, and a zero stream of
// each record's least size (with its padding) still reads: the least size is never too large.
TEST_F(SerializedShaderTest, CountsPastTheEndAreRefusedBeforeAListIsSized)
{
    struct Case
    {
        const char* name;
        size_t leastSize;
        std::function<bool(const std::vector<uint8_t>&)> read;
    };
    auto reader = [](auto record) {
        return [record](const std::vector<uint8_t>& bytes) mutable { return ReadPlain(record, bytes); };
    };
    const Case cases[] = {
        {"SerializedShader", SerializedShader::kMinStoredSize, reader(SerializedShader())},
        {"SerializedSubShader", SerializedSubShader::kMinStoredSize, reader(SerializedSubShader())},
        {"SerializedPass", SerializedPass::kMinStoredSize, reader(SerializedPass())},
        {"SerializedShaderState", SerializedShaderState::kMinStoredSize, reader(SerializedShaderState())},
        {"SerializedSubProgram", SerializedSubProgram::kMinStoredSize, reader(SerializedSubProgram())},
        {"SerializedSubProgram::ConstantBuffer", SerializedSubProgram::ConstantBuffer::kMinStoredSize, reader(SerializedSubProgram::ConstantBuffer())},
        {"SerializedSubProgram::StructParameter", SerializedSubProgram::StructParameter::kMinStoredSize, reader(SerializedSubProgram::StructParameter())},
        {"SerializedProperty", SerializedProperty::kMinStoredSize, reader(SerializedProperty())},
        {"SerializedShaderVectorValue", SerializedShaderVectorValue::kMinStoredSize, reader(SerializedShaderVectorValue())},
        {"SerializedSubProgram::TextureParameter", SerializedSubProgram::TextureParameter::kMinStoredSize, reader(SerializedSubProgram::TextureParameter())},
        {"SerializedSubProgram::VectorParameter", SerializedSubProgram::VectorParameter::kMinStoredSize, reader(SerializedSubProgram::VectorParameter())},
        {"SerializedSubProgram::MatrixParameter", SerializedSubProgram::MatrixParameter::kMinStoredSize, reader(SerializedSubProgram::MatrixParameter())},
    };
    // A stream of zeros makes the stored counts 0, the smallest form of a record. For the
    // sub-program, whose least size is 60, the reads get 60 and 59 bytes. The second must fail,
    // which shows that the constant does not exceed what the record needs.
    for (const Case& c : cases)
    {
        LogCapture capture;
        // Records that end in padding need it in the stream.
        EXPECT_TRUE(c.read(std::vector<uint8_t>((c.leastSize + 3) & ~size_t(3), 0))) << c.name;
        EXPECT_FALSE(c.read(std::vector<uint8_t>(c.leastSize - 1, 0))) << c.name;
    }

    // A sub-shader claiming 40 passes in 200 bytes: more than a byte each fits, not a pass each.
    SerializedShader form;
    // Four zero bytes, then one sub-shader and its count of 40 passes take 12 bytes. The 188 left
    // are under 5 for each claimed pass, so a check of one byte per element would let the count
    // through.
    std::vector<uint8_t> stream(4, 0);
    stream.insert(stream.end(), {1, 0, 0, 0, 40, 0, 0, 0});
    stream.resize(200, 0);
    LogCapture capture;
    EXPECT_FALSE(ReadPlain(form, stream));
    EXPECT_TRUE(capture.Contains("invalid element count 40")) << capture.Text();
    // Whether the sub-shader itself is kept after the failure is left open; what matters is that
    // no pass was created. The empty test comes first so that element 0 is touched just when it
    // exists.
    EXPECT_TRUE(form.m_SubShaders.empty() || form.m_SubShaders[0].m_Passes.empty());
}
