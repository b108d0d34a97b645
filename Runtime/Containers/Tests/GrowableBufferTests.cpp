/*
 * Checks a byte buffer that owns its block: copying, appending with growth, assignment, moving and
 * releasing. Contents are compared byte for byte and blocks by pointer, so a copy that shared its
 * source's storage would show.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include "Runtime/Containers/GrowableBuffer.h"

TEST(GrowableBufferTests, CopyGetsAFreshBlockOfTheSourceCapacity)
{
    GrowableBuffer source(kMemSerialization, 256);
    const char text[] = "stored bytes";
    ASSERT_TRUE(source.Append(text, sizeof(text)));
    const size_t capacity = source.GetCapacity();

    GrowableBuffer copy(source);
    EXPECT_EQ(kMemSerialization, copy.GetLabel());
    EXPECT_EQ(capacity, copy.GetCapacity());
    EXPECT_EQ(source.GetSize(), copy.GetSize());
    EXPECT_EQ(256u, copy.GetBlockSize());
    // A different pointer proves a second block; the next check requires that block to start on a
    // 64-byte boundary.
    EXPECT_NE(source.GetData(), copy.GetData());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy.GetData()) % 64);
    EXPECT_EQ(0, memcmp(text, copy.GetData(), sizeof(text)));

    // Independent afterwards.
    source.GetData()[0] = 'S';
    EXPECT_EQ('s', copy.GetData()[0]);
}

TEST(GrowableBufferTests, EmptyCopiesAllocateNothing)
{
    GrowableBuffer empty(kMemDefault);
    GrowableBuffer copy(empty);
    EXPECT_EQ(nullptr, copy.GetData());
    EXPECT_EQ(0u, copy.GetCapacity());
}

TEST(GrowableBufferTests, AppendsGrowAndKeepTheBytes)
{
    GrowableBuffer buffer(kMemDefault, 64);
    std::string expected;
    // The pieces add up to 20 + 270 + 1600 = 1890 bytes, so with a block size of 64 the capacity
    // must reach at least 1920.
    for (int i = 0; i < 500; ++i)
    {
        const std::string piece = std::to_string(i) + ",";
        ASSERT_TRUE(buffer.Append(piece.data(), piece.size()));
        expected += piece;
    }
    ASSERT_EQ(expected.size(), buffer.GetSize());
    EXPECT_EQ(0u, buffer.GetCapacity() % 64);
    EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()));
}

TEST(GrowableBufferTests, AppendingItsOwnBytesWhileGrowing)
{
    GrowableBuffer buffer(kMemDefault, 64);
    ASSERT_TRUE(buffer.Append("abcdefgh", 8));
    // The source pointer lies inside the buffer being grown, so the old bytes must stay readable
    // until they are copied. Nine doublings take 8 bytes to 4096.
    while (buffer.GetSize() < 4096)
        ASSERT_TRUE(buffer.Append(buffer.GetData(), buffer.GetSize()));
    for (size_t i = 0; i < buffer.GetSize(); ++i)
        ASSERT_EQ("abcdefgh"[i % 8], buffer.GetData()[i]) << i;
}

TEST(GrowableBufferTests, AssignmentAndMove)
{
    GrowableBuffer a(kMemDefault);
    a.Append("one", 3);
    GrowableBuffer b(kMemDefault);
    b.Append("two and more", 12);
    // The target holds 12 bytes and receives 3, so the size has to shrink along with the new
    // contents.
    b = a;
    EXPECT_EQ(3u, b.GetSize());
    EXPECT_EQ(0, memcmp("one", b.GetData(), 3));
    GrowableBuffer& self = b; // assigning through an alias: a self-assignment the compiler cannot see
    b = self;
    EXPECT_EQ(3u, b.GetSize());

    GrowableBuffer c(std::move(a));
    // The moved-from buffer must have given up its block, or two owners would hold it.
    EXPECT_EQ(nullptr, a.GetData());
    EXPECT_EQ(3u, c.GetSize());
    c.Release();
    EXPECT_EQ(nullptr, c.GetData());
    EXPECT_EQ(0u, c.GetSize());
}
