/*
 * Checks how arrays pass between JSON text and containers. Two helpers wrap the container in a
 * root object with the single member "v": one reads it from a text, the other returns the compact
 * text it is written as. The cases cover scalar conversion, the fate of elements already in the
 * container, meta flags, nesting and versions kept per element.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
template <class Container>
void JSONArrayRead(const char* text, Container& data, uint32_t metaFlags = kMetaNone)
{
    JSONRead reader(text);
    reader.TransferArray(data, "v", metaFlags);
    // Confirms that "v" was found, so that a case expecting unchanged or zero values cannot pass
    // merely because nothing was read.
    EXPECT_TRUE(reader.DidReadLastProperty()) << text;
}

template <class Container>
core::string JSONArrayWrite(Container& data, uint32_t metaFlags = kMetaNone)
{
    JSONWrite writer;
    writer.TransferArray(data, "v", metaFlags);
    core::string text;
    writer.OutputToString(text);
    return text;
}
} // namespace

TEST(JSONArrays, ElementsOfMixedKindsConvertByTheScalarRules)
{
    const char* text = "{\"v\":[1,\"2\",true,null]}";
    dynamic_array<int32_t> ints;
    // Read as plain integers, the string "2" is parsed to 2, while true is not taken as 1 and
    // leaves the new element at 0.
    JSONArrayRead(text, ints);
    ASSERT_EQ(ints.size(), 4u);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(ints[3], 0);
    dynamic_array<uint8_t> booleans;
    // With kMetaBoolean the same text gives 1 for true. Numbers are not reduced to 0 or 1: "2"
    // still arrives as 2.
    JSONArrayRead(text, booleans, kMetaBoolean);
    ASSERT_EQ(booleans.size(), 4u);
    EXPECT_EQ(booleans[0], 1);
    EXPECT_EQ(booleans[1], 2);
    EXPECT_EQ(booleans[2], 1);
    EXPECT_EQ(booleans[3], 0);
}

TEST(JSONArrays, KeptElementsKeepWhatTheJSONLeavesOut)
{
    dynamic_array<int64_t> values = {10, 20, 30};
    // The container shrinks from three elements to the two in the text. The first is overwritten,
    // and null leaves the second at its earlier 20.
    JSONArrayRead("{\"v\":[5,null]}", values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 20);
}

TEST(JSONArrays, AddedElementsStartZeroed)
{
    // Shrink first so that the buffer behind the added elements holds old values.
    dynamic_array<Vector3f> vectors = {Vector3f(9, 9, 9), Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    vectors.resize_uninitialized(1);
    JSONArrayRead("{\"v\":[{\"x\":1},{\"x\":2},{\"x\":3}]}", vectors);
    ASSERT_EQ(vectors.size(), 3u);
    // Element 0 survived the shrink, so it counts as kept: the text gives only x, and y stays 9.
    // Elements 1 and 2 are added and must not show the old 9s.
    EXPECT_EQ(vectors[0].y, 9.0f);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(vectors[i].x, static_cast<float>(i + 1));
        EXPECT_EQ(vectors[i].y, 0.0f);
        EXPECT_EQ(vectors[i].z, 0.0f);
    }
    dynamic_array<Matrix4x4f> matrices = {Matrix4x4f(), Matrix4x4f()};
    for (Matrix4x4f& m : matrices)
        for (int i = 0; i < 16; ++i)
            m[i] = 7.0f;
    matrices.resize_uninitialized(0);
    JSONArrayRead("{\"v\":[{},{\"e00\":1}]}", matrices);
    ASSERT_EQ(matrices.size(), 2u);
    // The first element's text is an empty object, so a leftover 7 would show here if added
    // elements were not zeroed.
    EXPECT_EQ(matrices[0][5], 0.0f);
    EXPECT_EQ(matrices[1][0], 1.0f);
    EXPECT_EQ(matrices[1][15], 0.0f);

    dynamic_array<RectInt> rects;
    JSONArrayRead("{\"v\":[{\"x\":4}]}", rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 4);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].width, 0);
    EXPECT_EQ(rects[0].height, 0);
}

TEST(JSONArrays, WrittenAsPlainArrays)
{
    dynamic_array<uint8_t> bytes = {1, 0, 2};
    // The flag is given for the array but acts on its elements; without it the same bytes are
    // written as numbers.
    EXPECT_EQ(JSONArrayWrite(bytes, kMetaBoolean), "{\"v\":[true,false,true]}");
    EXPECT_EQ(JSONArrayWrite(bytes), "{\"v\":[1,0,2]}");
    dynamic_array<int64_t> hex = {1};
    // Under this flag a 64-bit element becomes a string of 16 hex digits, lowest byte first.
    // Reading "02" followed by zeros therefore gives 2 rather than a huge number.
    EXPECT_EQ(JSONArrayWrite(hex, 0x1000000u), "{\"v\":[\"0100000000000000\"]}");
    dynamic_array<int64_t> hexBack;
    JSONArrayRead("{\"v\":[\"0200000000000000\"]}", hexBack, 0x1000000u);
    ASSERT_EQ(hexBack.size(), 1u);
    EXPECT_EQ(hexBack[0], 2);
    std::vector<Vector2f> vectors = {Vector2f(1, 2)};
    EXPECT_EQ(JSONArrayWrite(vectors), "{\"v\":[{\"x\":1.0,\"y\":2.0}]}");
}

TEST(JSONArrays, StringListsRoundTrip)
{
    std::vector<core::string> strings = {"a", "", "c\n"};
    const core::string text = JSONArrayWrite(strings);
    EXPECT_EQ(text, "{\"v\":[\"a\",\"\",\"c\\n\"]}");
    // Starts with more elements than the text holds, so the read has to replace three strings and
    // drop the fourth.
    std::vector<core::string> back = {"x", "y", "z", "w"};
    JSONArrayRead(text.c_str(), back);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], "a");
    EXPECT_EQ(back[1], "");
    EXPECT_EQ(back[2], "c\n");
    std::vector<core::string> numbers;
    JSONArrayRead("{\"v\":[1,1.5,false]}", numbers);
    ASSERT_EQ(numbers.size(), 3u);
    // A fractional number read into a string gets six decimals, not the shortest form the writer
    // uses.
    EXPECT_EQ(numbers[1], "1.500000");
    EXPECT_EQ(numbers[2], "false");
}

TEST(JSONArrays, NestedArraysOfRecords)
{
    // The empty inner array checks that it is kept as an element of its own, so the following {3}
    // stays at index 2.
    std::vector<dynamic_array<int32_t>> nested = {{1, 2}, {}, {3}};
    const core::string text = JSONArrayWrite(nested);
    EXPECT_EQ(text, "{\"v\":[[1,2],[],[3]]}");
    std::vector<dynamic_array<int32_t>> back;
    JSONArrayRead(text.c_str(), back);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].size(), 2u);
    EXPECT_EQ(back[1].size(), 0u);
    ASSERT_EQ(back[2].size(), 1u);
    EXPECT_EQ(back[2][0], 3);
}

TEST(JSONArrays, EachElementHasItsOwnVersion)
{
    dynamic_array<LayerMask> masks;
    JSONArrayRead("{\"v\":[{\"serializedVersion\":\"2\",\"m_Bits\":32},{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32}]}",
                  masks);
    ASSERT_EQ(masks.size(), 3u);
    EXPECT_EQ(masks[0].m_Bits, 32u);
    // The middle mask has no version and is read as version 1: bit 5 is set, so 32 | 0xFFFF0000
    // gives 0xFFFF0020. The third mask shows that neither neighbour's version carries over.
    EXPECT_EQ(masks[1].m_Bits, 0xFFFF0020u);
    EXPECT_EQ(masks[2].m_Bits, 32u);
    dynamic_array<Gradient> gradients;
    JSONArrayRead("{\"v\":[{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5}},{\"key0\":{\"r\":255}}]}", gradients);
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[0].m_Keys[0].r, 0.5f);
    // Without a version the colour channel is on a 0 to 255 scale, so 255 becomes 1.0; the version
    // 2 element before it keeps 0.5 as read.
    EXPECT_EQ(gradients[1].m_Keys[0].r, 1.0f);
}
