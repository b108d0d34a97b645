/*
 * Checks that a stand-alone IFile, wrapped by CreateEntryForFile, can be used through a
 * FileAccessor, and who frees it afterwards. The last argument decides: with true, closing the
 * accessor destroys the file, even if it never opened; with false, the file is left alone. The
 * tests see this through s_Destroyed, which each of them resets first, and through the file's own
 * count of closes.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

namespace
{
// Kept outside the class because the count is read after the file is gone.
int s_Destroyed = 0;

// A stand-alone file over a fixed text; counts its closes and destructions.
class TextFile : public IFile
{
public:
    TextFile(const char* text, bool opens) : m_Text(text), m_Opens(opens) {}
    ~TextFile() override { ++s_Destroyed; }

    bool Open() override { return m_Opens; }
    bool Close() override
    {
        ++m_Closes;
        return true;
    }
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) override
    {
        m_Position = position;
        return Read(size, buffer, count);
    }
    bool Read(uint64_t size, void* buffer, uint64_t* count) override
    {
        // Seek can put the position past the end; left is then 0 instead of a wrapped difference.
        const uint64_t left = m_Position < m_Text.size() ? m_Text.size() - m_Position : 0;
        const uint64_t got = size < left ? size : left;
        memcpy(buffer, m_Text.data() + m_Position, got);
        m_Position += got;
        if (count != nullptr)
            *count = got;
        // False at the end of the text, and also for a read of 0 bytes.
        return got > 0;
    }
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, FileOrigin) override
    {
        m_Position = static_cast<uint64_t>(offset);
        return true;
    }
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override { return m_Text.size(); }
    bool IsMemoryFile() override { return true; }

    std::string m_Text;
    bool m_Opens;
    uint64_t m_Position = 0;
    int m_Closes = 0;
};
} // namespace

TEST(IFileAdapter, ServesAnOwnedFileAndReleasesItOnClose)
{
    s_Destroyed = 0;
    TextFile* file = TEVRA_NEW(TextFile, kMemFile)("stand-alone", true);
    FileEntry entry = CreateEntryForFile(kMemFile, file, true);
    // The entry has an accessor but no handler: no file system stands behind it.
    EXPECT_EQ(nullptr, entry.GetHandler());
    ASSERT_NE(nullptr, entry.GetAccessor());

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    EXPECT_EQ(11u, accessor.Size());
    char buffer[16] = {};
    uint64_t count = 0;
    // Skips the 6 bytes of "stand-" and leaves the position at 6 + 5 = 11, the end, so the Seek
    // below is needed before reading again.
    EXPECT_TRUE(accessor.ReadAt(6, 5, buffer, &count));
    EXPECT_EQ("alone", std::string(buffer, count));
    EXPECT_EQ(11u, accessor.Position());
    EXPECT_TRUE(accessor.Seek(0, kFileOriginBegin));
    EXPECT_TRUE(accessor.Read(5, buffer, &count));
    EXPECT_EQ("stand", std::string(buffer, count));
    EXPECT_FALSE(accessor.Write(1, "x", &count));

    EXPECT_TRUE(accessor.Close());
    // The object is gone from here on, so the file pointer must not be used again.
    EXPECT_EQ(1, s_Destroyed);
    EXPECT_EQ(nullptr, accessor.GetEntry().GetAccessor());
    // Closing again (and the destructor) no longer reach the released adapter.
    EXPECT_FALSE(accessor.Close());
    EXPECT_EQ(0u, accessor.Size());
}

TEST(IFileAdapter, LeavesAFileItDoesNotOwn)
{
    s_Destroyed = 0;
    // A local object, so the entry must not own it: releasing it would destroy it a second time.
    TextFile file("kept", true);
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(CreateEntryForFile(kMemFile, &file, false), kFileOpenRead));
        char buffer[4];
        uint64_t count = 0;
        EXPECT_TRUE(accessor.Read(4, buffer, &count));
    } // the destructor closes
    EXPECT_EQ(0, s_Destroyed);
    // The close is not passed on to a file that the entry does not own; its owner decides when to
    // close it.
    EXPECT_EQ(0, file.m_Closes);
}

TEST(IFileAdapter, FailedOpenIsReleasedByClose)
{
    s_Destroyed = 0;
    TextFile* file = TEVRA_NEW(TextFile, kMemFile)("unusable", false);
    {
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(CreateEntryForFile(kMemFile, file, true), kFileOpenRead));
        EXPECT_EQ(kFileSystemErrorFailed, accessor.GetError());
        char buffer[4];
        uint64_t count = 3;
        EXPECT_FALSE(accessor.Read(4, buffer, &count));
        EXPECT_EQ(0u, count);
    } // the destructor's close frees the file and the adapter (the leak checker watches)
    EXPECT_EQ(1, s_Destroyed);
}
