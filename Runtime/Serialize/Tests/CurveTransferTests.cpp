/*
 * Checks the byte layout of curves and gradients, and the type trees that describe it. Write turns
 * a value into bytes and Generate turns one into a tree; the tests compare these with sizes and
 * offsets spelled out by hand, then read the bytes back, either directly or through the tree. Two
 * tests feed altered or made-up bytes to see how reading treats counts that do not fit.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Returns a copy of the bytes, because the writer that holds them ends with this call.
template <class T>
Bytes Write(T& value)
{
    BinaryWrite writer;
    writer.Transfer(value, "value");
    EXPECT_TRUE(writer.EndWriting());
    return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
}

// Wraps the value in a "Base" node, so the value's own node is the first child of the root. A
// reader of this tree has to open "Base" before it asks for "value".
template <class T>
void Generate(T& value, TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", "Holder", kMetaNone);
    generate.Transfer(value, "value");
    generate.EndTransfer();
}

// The three settings differ from one another (1, 2, 4), so two of them stored in swapped order
// would show.
AnimationCurve TwoKeyCurve()
{
    AnimationCurve curve;
    Keyframe first(0.0f, 1.0f);
    first.outSlope = 0.5f;
    Keyframe second(2.0f, 3.0f);
    second.weightedMode = 1;
    second.inWeight = 0.25f;
    curve.AddKey(first);
    curve.AddKey(second);
    curve.SetPreInfinityInternal(1);
    curve.SetPostInfinityInternal(2);
    curve.SetRotationOrder(4);
    return curve;
}

TEST(CurveTransfer, ACurveIsItsKeysOf28BytesThenItsThreeSettings)
{
    AnimationCurve curve = TwoKeyCurve();
    const Bytes bytes = Write(curve);
    // 4 bytes of count, 56 of keys and 12 of settings: 72 in all. The second key therefore starts
    // at offset 32, and the settings at 60.
    ASSERT_EQ(bytes.size(), 4u + 2 * 28 + 3 * 4);
    int32_t count = 0;
    memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    float secondTime = 0;
    memcpy(&secondTime, bytes.data() + 4 + 28, 4);
    EXPECT_EQ(secondTime, 2.0f);
    int32_t settings[3] = {};
    memcpy(settings, bytes.data() + 4 + 56, 12);
    EXPECT_EQ(settings[0], 1);
    EXPECT_EQ(settings[1], 2);
    EXPECT_EQ(settings[2], 4);

    AnimationCurve read;
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(read, "value");
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(read, curve);
    EXPECT_FLOAT_EQ(read.Evaluate(1.0f), curve.Evaluate(1.0f));
}

TEST(CurveTransfer, AKeyCountThatTheStreamCannotHoldIsRefused)
{
    // Read as a little-endian int the count is 0x0FFFFFFF, positive but far more 28-byte keys than
    // the four bytes after it could hold.
    Bytes bytes = {0xff, 0xff, 0xff, 0x0f, 0, 0, 0, 0};
    AnimationCurve read;
    LogCapture quiet;
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(read, "value");
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(read.GetKeyCount(), 0u);
}

TEST(CurveTransfer, AGradientRoundTripsAndStoredKeyCountsAreKeptWithinTheKeys)
{
    Gradient gradient;
    GradientColorKey colors[3] = {
        {ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetMode(kGradientModeFixed);
    Bytes bytes = Write(gradient);
    // Eight colours, sixteen key times, the mode, two counts and padding.
    ASSERT_EQ(bytes.size(), 8u * 16 + 16 * 2 + 4 + 4);
    Gradient read;
    {
        BinaryRead reader(bytes.data(), bytes.size());
        reader.Transfer(read, "value");
        EXPECT_FALSE(reader.HasError());
    }
    EXPECT_EQ(read, gradient);

    // Counts of 0 and 200 are stored: the gradient keeps 2 and 8.
    bytes[8 * 16 + 16 * 2 + 4] = 0;
    // The colours end at 128, the key times at 160 and the mode at 164, so the colour count is
    // byte 164 and the alpha count byte 165.
    bytes[8 * 16 + 16 * 2 + 5] = 200;
    BinaryRead reader(bytes.data(), bytes.size());
    // This reads into the gradient that already has three colour keys, so the 2 expected below
    // cannot be a leftover.
    reader.Transfer(read, "value");
    EXPECT_EQ(read.GetNumColorKeys(), 2);
    EXPECT_EQ(read.GetNumAlphaKeys(), 8);
}

TEST(CurveTransfer, TypeTreesCarryTheStoredVersionsNamesAndMarks)
{
    AnimationCurve curve = TwoKeyCurve();
    TypeTree tree;
    Generate(curve, tree);
    TypeTreeIterator node = tree.Root().Children();
    EXPECT_STREQ(node.Type(), "AnimationCurve");
    EXPECT_EQ(node.GetNode().m_Version, 2);
    TypeTreeIterator keys = node.Children();
    EXPECT_STREQ(keys.Name(), "m_Curve");
    EXPECT_NE(keys.GetNode().m_MetaFlag & kMetaHideInEditor, 0u);
    EXPECT_NE(keys.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    // The element description lies two levels below m_Curve, as the second of its siblings.
    TypeTreeIterator key = keys.Children().Children().Next();
    EXPECT_STREQ(key.Type(), "Keyframe");
    EXPECT_EQ(key.GetNode().m_Version, 3);
    EXPECT_EQ(key.GetNode().m_ByteSize, 28);

    Gradient gradient;
    TypeTree gradientTree;
    Generate(gradient, gradientTree);
    TypeTreeIterator gradientNode = gradientTree.Root().Children();
    EXPECT_EQ(gradientNode.GetNode().m_Version, 2);
    TypeTreeIterator firstKey = gradientNode.Children();
    EXPECT_STREQ(firstKey.Name(), "key0");
    EXPECT_STREQ(firstKey.Type(), "ColorRGBA");
    EXPECT_NE(firstKey.GetNode().m_MetaFlag & 0x200000u, 0u);
}

TEST(CurveTransfer, ACurveReadsThroughItsStoredTree)
{
    AnimationCurve curve = TwoKeyCurve();
    TypeTree tree;
    Generate(curve, tree);
    const Bytes bytes = Write(curve);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    // Type and name match those Generate gave the root. Entering it first puts "value" within
    // reach, and EndTransfer closes it again.
    ASSERT_NE(reader.BeginTransfer("Base", "Holder", nullptr, true), SafeBinaryRead::kFieldMissing);
    AnimationCurve read;
    reader.Transfer(read, "value");
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(read, curve);
}
} // namespace
