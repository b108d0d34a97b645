// The kit's stream over engine files: page-sized window, direct reads past it, failures that
// stick, and written bytes reaching the file.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GI/Enlighten/TevraGeoStream.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
class TevraGeoStreamTest : public TemporaryFolderTest
{
protected:
    void Open(const std::string& content, FileOpenMode mode = kFileOpenRead)
    {
        WriteFile("stream.bin", content);
        ASSERT_TRUE(m_Accessor.Open(PathOf("stream.bin").c_str(), mode));
    }
    void TearDown() override
    {
        m_Accessor.Close();
        TemporaryFolderTest::TearDown();
    }
    FileAccessor m_Accessor;
};

// Bytes run 1, 8, 15 and so on, modulo 256. As 7 is odd, a value comes back only after 256 bytes,
// so data shifted by fewer bytes than that does not compare equal.
std::string TevraGeoStreamTestCounting(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 1);
    return bytes;
}
} // namespace

TEST_F(TevraGeoStreamTest, ReadAcrossThePageEdgeGoesDirectAndSetsTheEndFlag)
{
    const std::string content = TevraGeoStreamTestCounting(5000);
    Open(content);
    TevraGeoStream stream(m_Accessor);
    char small[8];
    ASSERT_EQ(1u, stream.Read(small, 8, 1));
    EXPECT_FALSE(stream.IsEof());
    ASSERT_TRUE(stream.Seek(4094));
    char edge[4];
    // Bytes 4094 to 4097 lie on two pages (4094 + 4 is past 4096), so no single window can hold
    // them.
    ASSERT_EQ(2u, stream.Read(edge, 2, 2));
    // The flag follows from the completed direct read, not from the file's end: the position is
    // 4098 of 5000.
    EXPECT_TRUE(stream.IsEof());
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(content.substr(4094, 4), std::string(edge, 4));
    EXPECT_EQ(4098, stream.Tell());
}

TEST_F(TevraGeoStreamTest, ShortFileFailsAndTheFailureSticks)
{
    Open("abc");
    TevraGeoStream stream(m_Accessor);
    char buffer[2];
    ASSERT_EQ(1u, stream.Read(buffer, 2, 1));
    EXPECT_EQ("ab", std::string(buffer, 2));
    EXPECT_EQ(0u, stream.Read(buffer, 2, 1));
    EXPECT_FALSE(stream.IsOk());
    // The failed read still took the one byte that was left, so the position went from 2 to 3.
    EXPECT_EQ(3, stream.Tell());
    // Never set again, even by a read that could succeed.
    ASSERT_TRUE(stream.Seek(0));
    EXPECT_EQ(1u, stream.Read(buffer, 1, 1));
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(TevraGeoStreamTest, ReadOfNothingChangesNothing)
{
    Open("abc");
    TevraGeoStream stream(m_Accessor);
    char buffer[1];
    EXPECT_EQ(0u, stream.Read(buffer, 1, 0));
    EXPECT_EQ(0u, stream.Read(buffer, 0, 5));
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(0, stream.Tell());
    // An element count whose byte size overflows is a failure, not a tiny read.
    EXPECT_EQ(0u, stream.Read(buffer, size_t(1) << 40, size_t(1) << 40));
    // 2^40 times 2^40 is 2^80, which wraps to 0 in 64 bits. The return value is 0 as for the empty
    // reads above, so only the flag tells them apart.
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(TevraGeoStreamTest, WrittenBytesReachTheFile)
{
    Open("", kFileOpenReadWrite);
    const std::string large = TevraGeoStreamTestCounting(6000);
    {
        TevraGeoStream stream(m_Accessor);
        EXPECT_EQ(1u, stream.Write("head", 4, 1));
        // At 4 + 6000 bytes this outgrows the page, so "head" is written out first and the large
        // block goes directly to the file.
        EXPECT_EQ(1u, stream.Write(large.data(), large.size(), 1));
        EXPECT_EQ(1u, stream.Write("tail", 4, 1));
        EXPECT_TRUE(stream.IsOk());
    }
    // The stream has to be gone before the accessor closes, because "tail" is still in its page
    // until the destructor writes it out.
    m_Accessor.Close();
    EXPECT_EQ("head" + large + "tail", ReadFile("stream.bin"));
}
