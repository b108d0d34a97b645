/*
 * Checks the byte layout that BinaryWrite produces and the way BinaryRead answers streams that are
 * too short or hold bad counts. Most tests either write a value and read the same bytes back, or
 * hand the reader a small literal array and look at its error state. Errors in the reader are
 * sticky: after one failure, later reads give zeros and later counts are refused. The reader works
 * on a pointer and a size, so the writer or array behind it has to stay alive and unchanged while
 * it reads.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct Record
{
    uint8_t flag = 0;
    int32_t value = 0;
    double weight = 0;

    // The same method serves writing and reading, so the order of these calls is the stored
    // layout.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "m_Flag");
        // Pads the single flag byte to offset 4. Without it m_Value would start at offset 1 and
        // the 16 bytes expected below would become 13.
        transfer.Align();
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(weight, "m_Weight");
    }
};

std::vector<uint8_t> Bytes(const BinaryWrite& writer)
{
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}
} // namespace

TEST(BinaryTransferTests, FieldsFollowEachOtherWithPaddingOnlyWhereAligned)
{
    Record record;
    record.flag = 1;
    // Four different bytes make the byte order visible: the low byte 1 comes first in the stream.
    record.value = 0x04030201;
    record.weight = 2.5;
    BinaryWrite writer;
    writer.Transfer(record, "Base");
    ASSERT_FALSE(writer.HasError());
    // 1 byte of flag, 3 of padding, 4 of value and 8 of weight.
    ASSERT_EQ(16u, writer.GetSize());
    const std::vector<uint8_t> expectedHead = {1, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(expectedHead, std::vector<uint8_t>(writer.GetData(), writer.GetData() + 8));

    Record back;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.Transfer(back, "Base");
    EXPECT_FALSE(reader.HasError());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(1, back.flag);
    EXPECT_EQ(0x04030201, back.value);
    EXPECT_EQ(2.5, back.weight);
}

TEST(BinaryTransferTests, ReadingPastTheEndYieldsZerosAndAnError)
{
    // Six bytes hold one int32 and half of another. The second read finds 2 bytes where it needs
    // 4, gives 0 instead of a partial value, and leaves nothing remaining.
    const uint8_t data[6] = {7, 0, 0, 0, 9, 9};
    BinaryRead reader(data, sizeof(data));
    int32_t first = -1, second = -1, third = -1;
    reader.TransferBasicData(first);
    EXPECT_FALSE(reader.HasError());
    reader.TransferBasicData(second);
    EXPECT_TRUE(reader.HasError());
    reader.TransferBasicData(third);
    EXPECT_EQ(7, first);
    EXPECT_EQ(0, second);
    EXPECT_EQ(0, third);
    EXPECT_EQ(0u, reader.GetRemaining());
}

TEST(BinaryTransferTests, AlignmentPaddingMustBePresent)
{
    // After one byte the position is 1, and aligning to 4 needs three more bytes. Just one is
    // there, so Align reports an error although the value itself was read.
    const uint8_t data[2] = {5, 0};
    BinaryRead reader(data, sizeof(data));
    uint8_t value = 0;
    reader.TransferBasicData(value);
    reader.Align();
    EXPECT_EQ(5, value);
    EXPECT_TRUE(reader.HasError());
}

TEST(BinaryTransferTests, CountsAreCheckedAgainstTheRemainingBytes)
{
    // With 16 bytes remaining, 4 elements of 4 bytes fit exactly and 5 would need 20. An element
    // size of 0 puts no bound on a count that is not negative, so 3 of them pass.
    const uint8_t data[16] = {};
    const struct
    {
        int64_t count;
        size_t elementSize;
        bool accepted;
    } cases[] = {
        {0, 4, true},   {4, 4, true},   {5, 4, false},          {16, 1, true},
        {17, 1, false}, {-1, 1, false}, {0x7FFFFFFF, 1, false}, {3, 0, true},
    };
    for (const auto& c : cases)
    {
        // A new reader for each case, because a refused count leaves the reader in its error
        // state.
        BinaryRead reader(data, sizeof(data));
        LogCapture capture;
        EXPECT_EQ(c.accepted, reader.ValidateCount(c.count, c.elementSize)) << c.count << " x " << c.elementSize;
        EXPECT_EQ(!c.accepted, reader.HasError());
        EXPECT_EQ(!c.accepted, capture.Contains("Binary stream holds an invalid element count " +
                                                std::to_string(c.count) + " at offset 0 (16 bytes remain)"))
            << capture.Text();
        // After a failure every count is refused, without another message.
        const size_t messages = capture.Prints().size();
        EXPECT_EQ(c.accepted, reader.ValidateCount(0, 1));
        EXPECT_EQ(messages, capture.Prints().size());
    }
}

TEST(BinaryTransferTests, AStringLongerThanItsStreamIsRefusedBeforeItIsSized)
{
    // Lengths 3 and 4 fit the four bytes after the length; 5 does not, nor does a negative one.
    const struct
    {
        int32_t length;
        bool accepted;
    } cases[] = {{3, true}, {4, true}, {5, false}, {-1, false}, {0x7FFFFFFF, false}};
    for (const auto& c : cases)
    {
        // The first four bytes are overwritten with the length of the case. For length 3 the
        // reader takes "uni" as text and the "t" as padding, which shows that padding is skipped
        // whatever it holds.
        uint8_t data[8] = {0, 0, 0, 0, 'u', 'n', 'i', 't'};
        memcpy(data, &c.length, 4);
        BinaryRead reader(data, sizeof(data));
        core::string name("before");
        LogCapture capture;
        reader.Transfer(name, "m_Name");
        EXPECT_EQ(!c.accepted, reader.HasError()) << c.length;
        // A refused length leaves the string with its earlier content, since the check comes
        // before the resize.
        EXPECT_EQ(c.accepted ? std::string("unit").substr(0, static_cast<size_t>(c.length)) : "before",
                  std::string(name.c_str()))
            << c.length;
        EXPECT_EQ(!c.accepted, capture.Contains("invalid element count " + std::to_string(c.length))) << capture.Text();
    }
}

TEST(BinaryTransferTests, ObjectReferencesAreAnInstanceIDAndAZeroPathID)
{
    int32_t instanceID = -12;
    BinaryWrite writer;
    writer.TransferObjectReference(instanceID);
    // Four bytes of instance ID and eight of path ID.
    ASSERT_EQ(12u, writer.GetSize());
    // Starts as -1 so that the zero must come from the stream.
    int64_t pathID = -1;
    memcpy(&pathID, writer.GetData() + 4, sizeof(pathID));
    EXPECT_EQ(0, pathID);

    int32_t back = 0;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.TransferObjectReference(back);
    EXPECT_EQ(-12, back);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(BinaryTransferTests, FileReferencesAreRefusedByMemoryStreams)
{
    // With this flag both directions refuse the reference. The reader also sets the ID to 0,
    // although the first stored byte is 5, so the caller's old value does not survive.
    int32_t instanceID = 5;
    BinaryWrite writer(kTransferFileReferences);
    writer.TransferObjectReference(instanceID);
    EXPECT_TRUE(writer.HasError());

    const uint8_t data[12] = {5};
    BinaryRead reader(data, sizeof(data), kTransferFileReferences);
    reader.TransferObjectReference(instanceID);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(0, instanceID);
}

TEST(BinaryTransferTests, LargeStreamsGrow)
{
    BinaryWrite writer;
    for (int32_t i = 0; i < 100000; ++i)
        writer.TransferBasicData(i);
    ASSERT_EQ(400000u, writer.GetSize());
    BinaryRead reader(writer.GetData(), writer.GetSize());
    for (int32_t i = 0; i < 100000; ++i)
    {
        int32_t value = -1;
        reader.TransferBasicData(value);
        ASSERT_EQ(i, value);
    }
    EXPECT_TRUE(reader.AtEnd());
    const std::vector<uint8_t> bytes = Bytes(writer);
    // The last number is 99999, which is 0x0001869F, stored low byte first.
    EXPECT_EQ(std::vector<uint8_t>({0x9F, 0x86, 0x01, 0x00}), std::vector<uint8_t>(bytes.end() - 4, bytes.end()));
}
