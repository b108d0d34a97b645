/*
 * Writes a Hash128 as its 16 raw bytes, reads it back, and checks that a stream cut short sets the
 * reader's error.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Utilities/Hash128.h"

TEST(Hash128, BinaryTransferRoundTrip)
{
    Hash128 hash(0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL);
    BinaryWrite writer;
    hash.Transfer(writer);
    ASSERT_EQ(16u, writer.GetSize());
    EXPECT_EQ(0, memcmp(writer.GetData(), hash.hashData.bytes, 16));

    Hash128 read;
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read.Transfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(hash, read);

    // A truncated stream is refused by the reader, not read past.
    Hash128 truncated;
    // 10 of the 16 bytes: the first bytes are there, and the error comes from those that are not.
    BinaryRead shortReader(writer.GetData(), 10);
    truncated.Transfer(shortReader);
    EXPECT_TRUE(shortReader.HasError());
    EXPECT_STREQ("bytes[0]", kHash128ByteFieldNames[0]);
    EXPECT_STREQ("bytes[15]", kHash128ByteFieldNames[15]);
}
