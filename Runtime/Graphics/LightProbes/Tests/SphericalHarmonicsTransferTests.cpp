/*
 * Sends a holder with one probe and an array of three through the type tree generator, the binary
 * writer and two readers, and checks that layout, byte counts and values agree. The checked reader
 * gets a type tree besides the bytes, so tree and data must come from the same Transfer method.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
struct ProbeHolder
{
    SphericalHarmonicsL2 probe;
    dynamic_array<SphericalHarmonicsL2> probes;
    static const char* GetTypeString() { return "ProbeHolder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(probe, "probe");
        transfer.Transfer(probes, "probes");
    }
};

// Neighbouring coefficients differ by 1, so a value that lands in the wrong slot fails the
// comparison. The bases used here give ranges that do not overlap, such as 100 to 126 and 200 to
// 226, so a swapped record is noticed too.
SphericalHarmonicsL2 NumberedProbe(float base)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = base + static_cast<float>(i);
    return sh;
}

ProbeHolder ProbeHolderOfThree()
{
    ProbeHolder holder;
    holder.probe = NumberedProbe(0.5f);
    holder.probes.push_back(NumberedProbe(100.0f));
    holder.probes.push_back(NumberedProbe(200.0f));
    holder.probes.push_back(NumberedProbe(300.0f));
    return holder;
}

TEST(SphericalHarmonicsTransfer, TheStoredFormIs27NamedFloats)
{
    ProbeHolder holder = ProbeHolderOfThree();
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(holder, "Base");
    TypeTreeIterator probe = tree.Root().Children();
    EXPECT_STREQ(probe.Type(), "SphericalHarmonicsL2");
    // 27 floats of 4 bytes each, with no padding between or after them.
    EXPECT_EQ(probe.GetNode().m_ByteSize, 108);
    std::vector<std::string> names;
    for (TypeTreeIterator field = probe.Children(); !field.IsNull(); field = field.Next())
    {
        EXPECT_STREQ(field.Type(), "float");
        EXPECT_EQ(field.GetNode().m_ByteSize, 4);
        names.push_back(field.Name());
    }
    ASSERT_EQ(names.size(), 27u);
    // One-digit indices are padded with a space to two characters; "sh[5]" would be a different
    // field name.
    EXPECT_EQ(names[0], "sh[ 0]");
    EXPECT_EQ(names[5], "sh[ 5]");
    EXPECT_EQ(names[9], "sh[ 9]");
    EXPECT_EQ(names[10], "sh[10]");
    EXPECT_EQ(names[26], "sh[26]");
    // The array: "Array" with the element "data" of the probe type.
    TypeTreeIterator array = probe.Next().Children();
    EXPECT_STREQ(array.Type(), "Array");
    // The first child of the array node is stepped over; the element description is the one after
    // it.
    EXPECT_STREQ(array.Children().Next().Name(), "data");
    EXPECT_STREQ(array.Children().Next().Type(), "SphericalHarmonicsL2");
}

TEST(SphericalHarmonicsTransfer, RecordsRoundTripPlainAndChecked)
{
    ProbeHolder holder = ProbeHolderOfThree();
    BinaryWrite writer;
    writer.Transfer(holder, "Base");
    ASSERT_TRUE(writer.EndWriting());
    // One record, then a count and 27 floats per record.
    EXPECT_EQ(writer.GetSize(), 108u + 4u + 3u * 108u);

    ProbeHolder plain;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.Transfer(plain, "Base");
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(plain.probe, holder.probe);
    // An assertion that ends the test, because the next line indexes the third record.
    ASSERT_EQ(plain.probes.size(), 3u);
    EXPECT_EQ(plain.probes[2], holder.probes[2]);

    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(holder, "Base");
    ProbeHolder checked;
    SafeBinaryRead safe(tree, writer.GetData(), writer.GetSize());
    safe.Transfer(checked, "Base");
    EXPECT_FALSE(safe.HasError());
    EXPECT_EQ(checked.probe, holder.probe);
    ASSERT_EQ(checked.probes.size(), 3u);
    EXPECT_EQ(checked.probes[0], holder.probes[0]);
    EXPECT_EQ(checked.probes[2], holder.probes[2]);

    // A cut-off stream is refused, not read past.
    ProbeHolder cut;
    // The full stream has 436 bytes, and the last record starts at 328. With 426 bytes only 98 of
    // its 108 are left, so the read fails inside the last record and not at its start.
    BinaryRead shortReader(writer.GetData(), writer.GetSize() - 10);
    shortReader.Transfer(cut, "Base");
    EXPECT_TRUE(shortReader.HasError());
}
} // namespace
