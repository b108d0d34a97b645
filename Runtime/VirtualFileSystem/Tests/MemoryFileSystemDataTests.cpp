/*
 * Checks the byte stores behind in-memory files at two levels: first the block-based and
 * single-block data objects on their own, then the same kinds of object through MemoryFile and
 * FileAccessor, which add open modes, a position and success results. Tests hold data objects
 * through DataRef, which gives one reference back when it goes out of scope. The data layer
 * answers a write with a byte count and the file layer with a bool plus a count, so a refused
 * write shows as 0 in one and as false in the other. Nothing is mounted here.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemFile.h"

namespace
{
// Owns one reference to a data object for the test's lifetime.
template <class T>
class DataRef
{
public:
    // Takes over a reference the caller already holds and adds none, so a new object or the result
    // of Clone() can be handed in directly. The pointer must not be null, because the destructor
    // releases it unconditionally.
    explicit DataRef(T* data) : m_Data(data) {}
    ~DataRef() { m_Data->Release(); }
    T* operator->() const { return m_Data; }
    T* get() const { return m_Data; }

private:
    T* m_Data;
};

// The temporary has to be returned directly, so that it is built in the caller's variable.
// DataRef's implicit copy adds no reference, so a real copy would lead to one Release() too many.
DataRef<MultiBlocksMemoryFileData> NewBlocks(uint64_t blockSize = 8192)
{
    return DataRef<MultiBlocksMemoryFileData>(
        TEVRA_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, kMemFile, blockSize));
}

// Reads the whole content in one call and expects the full count. The '?' filler makes bytes that
// Read() left untouched differ from zeros, which are valid content in these tests.
std::string ReadAll(MemoryFileData* data)
{
    std::string bytes(static_cast<size_t>(data->Size()), '?');
    EXPECT_EQ(bytes.size(), data->Read(0, bytes.size(), bytes.data()));
    return bytes;
}

// 2^60 plus a few bytes still fits in 64 bits, so a refusal at this position comes from the size
// limit and not from an overflow check.
const uint64_t kHuge = 1ull << 60;
} // namespace

TEST(MemoryFileData, BlockDataReadsWritesAcrossBlocks)
{
    // With 16-byte blocks the 36 characters fill blocks 0 and 1 and put 4 bytes in block 2, hence
    // the count of 3 below.
    DataRef<MultiBlocksMemoryFileData> data = NewBlocks(16);
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(text.size(), data->Write(0, text.size(), text.data()));
    EXPECT_EQ(text.size(), data->Size());
    EXPECT_EQ(3u, data->GetBlockCount());
    char buffer[40] = {};
    // Bytes 10 to 29 cross a block border: 6 come from block 0 and 14 from block 1.
    EXPECT_EQ(20u, data->Read(10, 20, buffer));
    EXPECT_EQ(text.substr(10, 20), std::string(buffer, 20));
    EXPECT_EQ(6u, data->Read(30, 20, buffer)); // cut at the end
    EXPECT_EQ(0u, data->Read(36, 4, buffer));
    EXPECT_EQ(0u, data->Read(100, 4, buffer));
    // Overwrites 'y' and 'z' at 34 and 35 and adds one byte at 36, so a single write both replaces
    // and extends, and the size goes from 36 to 37.
    EXPECT_EQ(3u, data->Write(34, 3, "XYZ"));
    EXPECT_EQ(37u, data->Size());
    EXPECT_EQ("0123456789abcdefghijklmnopqrstuvwxXYZ", ReadAll(data.get()));
}

// A length set without writes leaves the first block unallocated; locking the data must still
// give its bytes, not a null pointer.
TEST(MemoryFileData, LockingNonEmptyDataNeverGivesNull)
{
    struct Case
    {
        uint64_t length;
        bool written;
    };
    // With the default 8192-byte blocks, 100 lies inside one block, 8192 fills exactly one, and
    // 20000 needs three, so Lock() has to present several blocks as one contiguous range.
    const Case cases[] = {{100, false}, {100, true}, {8192, false}, {20000, false}, {20000, true}};
    for (const Case& test : cases)
    {
        DataRef<MultiBlocksMemoryFileData> data = NewBlocks();
        ASSERT_TRUE(data->SetLength(test.length));
        // Writes the last byte inside the length already set, so the size stays the same and only
        // the block holding that byte has been written.
        if (test.written)
            data->Write(test.length - 1, 1, "z");
        void* bytes = nullptr;
        ASSERT_TRUE(data->Lock(&bytes)) << test.length;
        ASSERT_NE(nullptr, bytes) << test.length;
        const char* chars = static_cast<const char*>(bytes);
        // Everything before the last byte was never written and must read as zero, for example
        // 19999 zeros for a length of 20000.
        EXPECT_EQ(static_cast<long>(test.length - 1), std::count(chars, chars + test.length - 1, '\0')) << test.length;
        EXPECT_EQ(test.written ? 'z' : '\0', chars[test.length - 1]) << test.length;
        data->Unlock(bytes);
    }

    DataRef<MultiBlocksMemoryFileData> empty = NewBlocks();
    // Starts as a non-null value, so the null check below proves that Lock() itself stored null
    // for empty data while still reporting success.
    void* bytes = &bytes;
    EXPECT_TRUE(empty->Lock(&bytes));
    EXPECT_EQ(nullptr, bytes);
    empty->Unlock(bytes);
}

// Bytes cut off by a shorter length must read as zeros when the data grows again.
TEST(MemoryFileData, CutBytesDoNotComeBack)
{
    // Cutting to 5 ends inside block 0, and growing back to 40 reaches into block 2, so both a
    // partly kept block and fully dropped ones must come back as zeros.
    DataRef<MultiBlocksMemoryFileData> blocks = NewBlocks(16);
    DataRef<SingleBlockMemoryFileData> single(
        TEVRA_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 0, false));
    // Both kinds of store run through the same base interface, because the zeroing rule has to
    // hold for each.
    MemoryFileData* stores[] = {blocks.get(), single.get()};
    for (MemoryFileData* data : stores)
    {
        ASSERT_EQ(40u, data->Write(0, 40, "abcdefghijklmnopqrstuvwxyz0123456789ABCD"));
        ASSERT_TRUE(data->SetLength(5));
        ASSERT_TRUE(data->SetLength(40));
        EXPECT_EQ(std::string("abcde") + std::string(35, '\0'), ReadAll(data));
        // Here the growth comes from a write instead of SetLength(). The write at 10 leaves a gap
        // from 3 to 9, which must give 7 zeros although 'd' and 'e' were stored at 3 and 4 before
        // the cut.
        ASSERT_TRUE(data->SetLength(3));
        ASSERT_EQ(1u, data->Write(10, 1, "!"));
        EXPECT_EQ(std::string("abc") + std::string(7, '\0') + "!", ReadAll(data));
    }
}

// A write or length at an absurd position is refused; the block table never grows to match it.
TEST(MemoryFileData, WritesAndLengthsPastTheLimitAreRefused)
{
    DataRef<MultiBlocksMemoryFileData> data = NewBlocks();
    ASSERT_EQ(4u, data->Write(0, 4, "head"));
    // Taken after a valid 4-byte write, so the checks below can show that a refusal leaves both
    // the block table and the size as they were.
    const size_t blocks = data->GetBlockCount();
    struct Case
    {
        uint64_t position;
        uint64_t size;
    };
    // The second case ends exactly one byte past the limit. In the third, UINT64_MAX - 1 + 4 wraps
    // round to 2, so a check that only compares the sum with the limit would let it through.
    const Case cases[] = {
        {kHuge, 4}, {GetMemoryFileSizeLimit(), 1}, {UINT64_MAX - 1, 4}, // the end does not fit 64 bits
    };
    for (const Case& test : cases)
    {
        // A new capture for each case keeps a message from an earlier case from satisfying this
        // one.
        LogCapture capture;
        EXPECT_EQ(0u, data->Write(test.position, test.size, "tail")) << test.position;
        EXPECT_TRUE(capture.Contains("refused")) << test.position;
        EXPECT_EQ(blocks, data->GetBlockCount());
        EXPECT_EQ(4u, data->Size());
    }
    {
        LogCapture capture;
        EXPECT_FALSE(data->SetLength(kHuge));
        EXPECT_TRUE(capture.Contains("refused"));
        EXPECT_EQ(4u, data->Size());
        EXPECT_EQ(blocks, data->GetBlockCount());
    }

    // Through an open file the refusal is a failed write.
    MemoryFile file(kMemFile, data.get(), kFileOpenReadWrite);
    LogCapture capture;
    // Starts at 1 so that the 0 expected below must have been stored by the failed write.
    uint64_t count = 1;
    EXPECT_FALSE(file.WriteAt(kHuge, 4, "tail", &count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(file.SetLength(kHuge));
    EXPECT_EQ("head", ReadAll(data.get()));

    DataRef<SingleBlockMemoryFileData> single(
        TEVRA_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 0, false));
    EXPECT_EQ(0u, single->Write(kHuge, 4, "tail"));
    // UINT64_MAX + 4 wraps to 3, so the single-block store must also notice the overflow before it
    // sizes its memory.
    EXPECT_EQ(0u, single->Write(UINT64_MAX, 4, "tail"));
    EXPECT_FALSE(single->SetLength(kHuge));
    EXPECT_EQ(0u, single->Size());
}

// Lent memory is never reallocated: a write past it is cut, and the cut write must not report
// success.
TEST(MemoryFileData, TruncatedWriteIntoLentMemoryFails)
{
    // Only the first 16 of these 32 bytes are lent. The other 16 keep their dots and would reveal
    // a write that runs past the loan.
    char memory[32];
    memset(memory, '.', sizeof(memory));
    FileEntry entry = CreateMemoryFileEntry(kMemTempAlloc, kFileOpenReadWrite, memory, 16, false);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenReadWrite));
    EXPECT_EQ(16u, file.Size());

    uint64_t count = 0;
    EXPECT_TRUE(file.WriteAt(0, 4, "full", &count)); // fits: written in place
    EXPECT_EQ(4u, count);
    EXPECT_EQ(0, memcmp(memory, "full", 4));
    {
        LogCapture capture;
        // Asks for bytes 10 to 19 while the loan ends at 16, so 6 bytes are stored. The result is
        // false, yet the count and the position still report what was written.
        EXPECT_FALSE(file.WriteAt(10, 10, "0123456789", &count));
        EXPECT_EQ(6u, count);
        EXPECT_EQ(16u, file.Position());
        EXPECT_TRUE(capture.Contains("cut"));
    }
    EXPECT_EQ(0, memcmp(memory + 10, "012345", 6));
    EXPECT_EQ(std::string(16, '.'), std::string(memory + 16, 16)); // nothing written past the loan
    {
        LogCapture capture;
        // The position is already at the end of the loan, so no byte fits and the count must be 0.
        EXPECT_FALSE(file.Write(1, "x", &count));
        EXPECT_EQ(0u, count);
        EXPECT_FALSE(file.SetLength(17));
        EXPECT_TRUE(capture.Contains("lent memory"));
    }
    EXPECT_TRUE(file.SetLength(8)); // shorter is fine
    EXPECT_EQ(8u, file.Size());
    EXPECT_TRUE(file.Close());
}

TEST(MemoryFileData, OwnedMemoryGrowsAndIsFreedWithTheFile)
{
    // Ownership passes to the file through the last argument of the entry. The memory is allocated
    // with the same label as the entry, since the file will later grow it and free it.
    void* bytes = TEVRA_MALLOC(kMemFile, 4);
    memcpy(bytes, "abcd", 4);
    FileEntry entry = CreateMemoryFileEntry(kMemFile, kFileOpenReadWrite, bytes, 4, true);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, kFileOpenReadWrite));
    uint64_t count = 0;
    // Writing at 10 in 4 bytes of data forces a reallocation to 13 bytes, and the gap from 4 to 9
    // must become 6 zeros.
    EXPECT_TRUE(file.WriteAt(10, 3, "xyz", &count));
    EXPECT_EQ(13u, file.Size());
    char buffer[13];
    EXPECT_TRUE(file.ReadAt(0, 13, buffer, &count));
    EXPECT_EQ(std::string("abcd") + std::string(6, '\0') + "xyz", std::string(buffer, 13));
    EXPECT_TRUE(file.Close()); // frees the grown bytes (the leak checker would see them otherwise)
}

TEST(MemoryFileData, ClonesAreDeepCopies)
{
    DataRef<MultiBlocksMemoryFileData> blocks = NewBlocks(8);
    blocks->Write(20, 3, "abc"); // block 0 and 1 stay empty
    DataRef<MemoryFileData> copy(blocks->Clone());
    // The clone starts with a count of its own, and DataRef takes over that one reference.
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(kMemFile.identifier, copy->GetMemoryLabel().identifier);
    EXPECT_EQ(ReadAll(blocks.get()), ReadAll(copy.get()));
    // The clone is held by its base type, so the cast also proves that it kept the block layout.
    // Blocks that were empty in the source must stay empty instead of being filled with zeros.
    MultiBlocksMemoryFileData* copied = dynamic_cast<MultiBlocksMemoryFileData*>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_FALSE(copied->IsBlockAllocated(0));
    EXPECT_TRUE(copied->IsBlockAllocated(2));
    copy->Write(20, 1, "X");
    EXPECT_EQ(std::string(20, '\0') + "abc", ReadAll(blocks.get()));

    char lent[3] = {'x', 'y', 'z'};
    // The source only borrows its 3 bytes, so it could not grow itself; the clone must allocate
    // its own memory to reach 6.
    DataRef<SingleBlockMemoryFileData> single(TEVRA_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, lent, 3, false));
    DataRef<MemoryFileData> singleCopy(single->Clone());
    singleCopy->Write(3, 3, "123"); // the copy owns its bytes and may grow
    EXPECT_EQ("xyz123", ReadAll(singleCopy.get()));
    EXPECT_EQ("xyz", ReadAll(single.get()));
}

TEST(MemoryFile, ModesDecideWhatItMayDo)
{
    struct Case
    {
        FileOpenMode mode;
        bool reads;
        bool writes;
    };
    const Case cases[] = {
        {kFileOpenRead, true, false},
        {kFileOpenWrite, false, true},
        {kFileOpenReadWrite, true, true},
        {kFileOpenAppend, false, true},
    };
    for (const Case& test : cases)
    {
        MemoryFile file(kMemFile, nullptr, test.mode); // its own empty data
        EXPECT_TRUE(file.Open());
        EXPECT_TRUE(file.IsMemoryFile());
        char byte = 0;
        uint64_t count = 0;
        // The write comes first so that readable modes have a byte to read. In read mode the data
        // stays empty, and reading at position 0 of empty data still succeeds, with a count of 0.
        EXPECT_EQ(test.writes, file.WriteAt(0, 1, "q", &count)) << test.mode;
        EXPECT_EQ(test.writes, file.SetLength(1)) << test.mode;
        EXPECT_EQ(test.reads, file.ReadAt(0, 1, &byte, &count)) << test.mode;
        EXPECT_TRUE(file.Close());
        // Closing is final: the object cannot be opened again, and later calls fail or report size
        // 0.
        EXPECT_FALSE(file.Open());
        EXPECT_FALSE(file.ReadAt(0, 1, &byte, &count));
        EXPECT_FALSE(file.WriteAt(0, 1, "q", &count));
        EXPECT_FALSE(file.Seek(0, kFileOriginBegin));
        EXPECT_EQ(0u, file.Size());
    }
}

TEST(MemoryFile, SeekTargetsStayWithinTheData)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(10, "0123456789", &count));
    struct Case
    {
        uint64_t from;
        int64_t offset;
        FileOrigin origin;
        bool succeeds;
        uint64_t position;
    };
    // Valid targets run from 0 to 10, the end included. An offset from the end counts backwards,
    // so 10 from the end is position 0. The INT64 extremes would overflow if they were added or
    // negated unchecked, and 7 stands for an origin that does not exist.
    const Case cases[] = {
        {5, 0, kFileOriginBegin, true, 0},
        {5, 10, kFileOriginBegin, true, 10},
        {5, 11, kFileOriginBegin, false, 5},
        {5, -1, kFileOriginBegin, false, 5},
        {5, 3, kFileOriginCurrent, true, 8},
        {5, -5, kFileOriginCurrent, true, 0},
        {5, -6, kFileOriginCurrent, false, 5},
        {5, INT64_MAX, kFileOriginCurrent, false, 5},
        {5, INT64_MIN, kFileOriginCurrent, false, 5},
        {5, 0, kFileOriginEnd, true, 10},
        {5, 10, kFileOriginEnd, true, 0},
        {5, 11, kFileOriginEnd, false, 5},
        {5, 1, static_cast<FileOrigin>(7), false, 5},
    };
    for (const Case& test : cases)
    {
        // Puts the position back to 5 before each case, so a refused seek is seen to leave it at
        // 5.
        ASSERT_TRUE(file.Seek(static_cast<int64_t>(test.from), kFileOriginBegin));
        EXPECT_EQ(test.succeeds, file.Seek(test.offset, test.origin)) << test.offset << " " << test.origin;
        EXPECT_EQ(test.position, file.Position()) << test.offset << " " << test.origin;
    }
}
