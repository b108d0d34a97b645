/*
 * Exercises an in-memory stream kept as separate 256-byte blocks, from single block locks up to
 * whole objects sent through it. Data goes through a CachedWriter into the BlockMemoryCacheWriter,
 * and CompleteWriting fixes the length and trims the blocks. After that, MemoryCacherReadBlocks
 * views the same blocks and a CachedReader reads them. The view borrows the block pointers, so the
 * writer must outlive it and must not be written or trimmed meanwhile. The last tests cover the
 * table of ID pairs that remaps object references, which has to be sorted before it is searched.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TevraDefaultAllocator.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/RemapFunctorTempRemapTable.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A label of its own, so that the tests can count the writer's blocks.
class CountedLabel
{
public:
    // Registers the allocator under a new label; the destructor takes the label away again.
    // Whatever allocates under the label has to be destroyed first, so the tests declare this
    // object before the writer.
    CountedLabel() : m_Allocator("ALLOC_MEMORY_STREAM_TEST")
    {
        m_Label = GetMemoryManager().AddCustomAllocator(&m_Allocator);
    }
    ~CountedLabel() { GetMemoryManager().RemoveCustomAllocator(m_Label); }
    MemLabelId Label() const { return m_Label; }
    // Counts the allocations that are live now, so freed blocks lower it.
    int Allocations() const { return m_Allocator.GetNumberOfAllocations(); }
    bool Owns(const void* ptr) const { return m_Allocator.Contains(ptr); }

private:
    TevraDefaultAllocator<LowLevelAllocator> m_Allocator;
    MemLabelId m_Label;
};

// Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the 256 bytes of a block all differ, and a
// piece copied to a wrong place inside a block is noticed.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// Reads the whole stream through a block view into a vector of its own. Call it after
// CompleteWriting, since the number of bytes comes from GetFileLength. A stream of length 0 is
// read as well, and that read has to succeed.
std::vector<uint8_t> ReadBack(const BlockMemoryCacheWriter& memory)
{
    MemoryCacherReadBlocks blocks(memory.GetBlocks(), memory.GetBlockCount(), BlockMemoryCacheWriter::kBlockSize,
                                  memory.GetFileLength());
    CachedReader reader;
    reader.InitRead(blocks);
    std::vector<uint8_t> bytes(memory.GetFileLength());
    EXPECT_TRUE(reader.Read(bytes.data(), bytes.size()));
    return bytes;
}

// Mixes a fixed-size field, two fields of variable length and an object reference. The reference
// stands last, so it comes out right just when everything before it was read with the right
// length.
struct Record
{
    int32_t id = 0;
    core::string name;
    dynamic_array<int32_t> values;
    int32_t reference = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(values, "m_Values");
        transfer.TransferObjectReference(reference);
    }
};
} // namespace

TEST(BlockMemoryCacheWriterTests, DescribesItselfAsAMemoryStreamOf256ByteBlocks)
{
    // A fresh writer owns no blocks; they appear when one is locked or when a final length is set.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    EXPECT_STREQ("MemoryStream", memory.GetPathName());
    EXPECT_EQ(256u, memory.GetCacheSize());
    EXPECT_EQ(0u, memory.GetFileLength());
    EXPECT_EQ(0u, memory.GetBlockCount());
    EXPECT_EQ(0, memory.GetPendingWriteCount());
}

TEST(BlockMemoryCacheWriterTests, AddressOfMemoryIsRefusedByTheBaseWithItsMessage)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheWriterBase& base = memory;
    LogCapture capture;
    EXPECT_EQ(nullptr, base.GetAddressOfMemory());
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(BlockMemoryCacheWriterTests, LockingABlockCreatesEveryBlockUpToItAlignedUnderTheLabel)
{
    CountedLabel label;
    {
        BlockMemoryCacheWriter memory(label.Label());
        // The array of block pointers may take memory under the same label. Counting from here
        // leaves the blocks as the difference.
        const int arrayAllocations = label.Allocations();
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        // Blocks are numbered from 0, so locking block 3 creates four of them, and the range
        // returned is the whole 256 bytes of the last.
        ASSERT_TRUE(memory.LockCacheBlock(3, &start, &end));
        EXPECT_EQ(4u, memory.GetBlockCount());
        EXPECT_EQ(arrayAllocations + 4, label.Allocations());
        EXPECT_EQ(256, end - start);
        for (size_t i = 0; i < memory.GetBlockCount(); ++i)
        {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(memory.GetBlocks()[i]) % 16) << i;
            EXPECT_TRUE(label.Owns(memory.GetBlocks()[i])) << i;
        }
        EXPECT_EQ(memory.GetBlocks()[3], start);
        EXPECT_EQ(1, memory.GetLockedBlockCount());

        // Locking a block that exists creates nothing.
        ASSERT_TRUE(memory.LockCacheBlock(1, &start, &end));
        EXPECT_EQ(4u, memory.GetBlockCount());
        // Locks are counted over all blocks, so blocks 3 and 1 held together give 2.
        EXPECT_EQ(2, memory.GetLockedBlockCount());
        memory.UnlockCacheBlock(1);
        memory.UnlockCacheBlock(3);
        EXPECT_EQ(0, memory.GetLockedBlockCount());
    }
    // Destruction gives every block and the array back.
    EXPECT_EQ(0, label.Allocations());
}

TEST(BlockMemoryCacheWriterTests, UnlockingWithoutALockIsRefused)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    LogCapture capture;
    // The count must stay at 0. A negative count would throw off the check that refuses a final
    // length while blocks are locked.
    memory.UnlockCacheBlock(0);
    EXPECT_EQ(0, memory.GetLockedBlockCount());
    EXPECT_TRUE(capture.Contains("no block is locked"));
}

TEST(BlockMemoryCacheWriterTests, FinalLengthKeepsLengthOver256PlusOneBlocks)
{
    CountedLabel label;
    BlockMemoryCacheWriter memory(label.Label());
    const int arrayAllocations = label.Allocations();
    struct Case
    {
        size_t length;
        size_t blocks;
    };
    // Grow, shrink, grow again; a length on a block border keeps one block more.
    const Case cases[] = {{1000, 4}, {0, 1}, {255, 1}, {256, 2}, {513, 3}, {10 * 256, 11}, {300, 2}};
    // The block count is length / 256 + 1 in whole numbers: 1000 gives 3 + 1 = 4, 255 gives 1, 256
    // gives 2, and 2560 gives 11.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(memory.CompleteWriting(c.length)) << c.length;
        EXPECT_EQ(c.length, memory.GetFileLength());
        EXPECT_EQ(c.blocks, memory.GetBlockCount()) << c.length;
        // Shrinking gives the surplus blocks back at once instead of keeping them for later
        // growth.
        EXPECT_EQ(arrayAllocations + static_cast<int>(c.blocks), label.Allocations()) << c.length;
    }
}

TEST(BlockMemoryCacheWriterTests, FinalLengthIsRefusedWhileABlockIsLocked)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    uint8_t* start;
    uint8_t* end;
    // Locking block 4 creates blocks 0 to 4, and all five must still be there after the refused
    // call.
    ASSERT_TRUE(memory.LockCacheBlock(4, &start, &end));
    LogCapture capture;
    // Shrinking now would free the block the caller still writes.
    EXPECT_FALSE(memory.CompleteWriting(10));
    EXPECT_EQ(5u, memory.GetBlockCount());
    memory.UnlockCacheBlock(4);
    // Once nothing is locked the same length is accepted, and 10 / 256 + 1 leaves one block.
    EXPECT_TRUE(memory.CompleteWriting(10));
    EXPECT_EQ(1u, memory.GetBlockCount());
}

TEST(BlockMemoryCacheWriterTests, BlocksBeyondTheLongestStreamAreRefused)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    // Values other than null, so the nulls found afterwards prove that the refused lock cleared
    // both pointers.
    uint8_t* start = reinterpret_cast<uint8_t*>(1);
    uint8_t* end = reinterpret_cast<uint8_t*>(1);
    LogCapture capture;
    // Valid block numbers end at kMaxBlockCount - 1, so this is the first one refused, and no
    // block is created on the way.
    EXPECT_FALSE(memory.LockCacheBlock(BlockMemoryCacheWriter::kMaxBlockCount, &start, &end));
    EXPECT_EQ(nullptr, start);
    EXPECT_EQ(nullptr, end);
    EXPECT_EQ(0, memory.GetLockedBlockCount());
    EXPECT_EQ(0u, memory.GetBlockCount());
    // A length that would need too many blocks is refused too, and the file length keeps its
    // earlier value.
    EXPECT_FALSE(memory.CompleteWriting(SIZE_MAX));
    EXPECT_EQ(0u, memory.GetFileLength());
}

TEST(BlockMemoryCacheWriterTests, CachedWriterCrossesBlockBordersAndLeavesNoBlockLocked)
{
    // Sizes around the block borders, written in uneven pieces.
    for (size_t size : {size_t(0), size_t(1), size_t(255), size_t(256), size_t(257), size_t(1000), size_t(4096)})
    {
        BlockMemoryCacheWriter memory(kMemTempAlloc);
        const std::vector<uint8_t> bytes = Pattern(size);
        CachedWriter writer;
        writer.InitWrite(memory);
        size_t offset = 0;
        // The pieces are 1, 4, 13, 40, 121, 364 and so on. The first five end at byte 179, and the
        // sixth runs to 543, crossing the borders at 256 and 512 in a single write.
        for (size_t piece = 1; offset < size; piece = piece * 3 + 1)
        {
            const size_t n = std::min(piece, size - offset);
            ASSERT_TRUE(writer.Write(bytes.data() + offset, n));
            offset += n;
        }
        EXPECT_EQ(size, writer.GetPosition());
        ASSERT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(0, memory.GetLockedBlockCount());
        EXPECT_EQ(size, memory.GetFileLength());
        // The rule of length / 256 + 1 holds for streams written through a cursor too: 0 bytes
        // leave one block and 4096 leave 17.
        EXPECT_EQ(size / 256 + 1, memory.GetBlockCount());
        EXPECT_EQ(bytes, ReadBack(memory)) << size;
    }
}

TEST(BlockMemoryCacheWriterTests, AReusedWriterHoldsOnlyTheLatestStream)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    const std::vector<uint8_t> longer = Pattern(2000);
    const std::vector<uint8_t> shorter(300, 0xAB);
    // The longer stream goes first: 2000 bytes leave 8 blocks. The second one starts again at
    // position 0, and its CompleteWriting must cut the stream to 300 bytes and 2 blocks, or old
    // bytes would follow the new ones.
    for (const std::vector<uint8_t>* bytes : {&longer, &shorter})
    {
        CachedWriter writer;
        writer.InitWrite(memory);
        ASSERT_TRUE(writer.Write(bytes->data(), bytes->size()));
        ASSERT_TRUE(writer.CompleteWriting());
    }
    EXPECT_EQ(2u, memory.GetBlockCount());
    EXPECT_EQ(shorter, ReadBack(memory));
}

TEST(BlockMemoryCacheWriterTests, ReaderRefusesToReadPastTheEnd)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    const std::vector<uint8_t> bytes = Pattern(300);
    CachedWriter writer;
    writer.InitWrite(memory);
    ASSERT_TRUE(writer.Write(bytes.data(), bytes.size()));
    ASSERT_TRUE(writer.CompleteWriting());

    MemoryCacherReadBlocks blocks(memory.GetBlocks(), memory.GetBlockCount(), 256, memory.GetFileLength());
    CachedReader reader;
    reader.InitRead(blocks);
    uint8_t buffer[400];
    ASSERT_TRUE(reader.Read(buffer, 250));
    EXPECT_EQ(0, memcmp(buffer, bytes.data(), 250));
    LogCapture capture;
    // Filled with a mark so that bytes the refused read did not touch would be seen.
    memset(buffer, 0xAB, sizeof(buffer));
    // 50 bytes are left after the first 250, so 51 is one too many. The read is refused as a whole
    // and the position stays at 250.
    EXPECT_FALSE(reader.Read(buffer, 51));
    EXPECT_TRUE(capture.Contains("[Position out of bounds!]")) << capture.Text();
    // The refused read gives zeros, never stale or foreign bytes.
    EXPECT_EQ(std::vector<uint8_t>(51, 0), std::vector<uint8_t>(buffer, buffer + 51));
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(250u, reader.GetPosition());
    // Once out of bounds the reading stays so: later reads give zeros without further messages.
    const size_t messages = capture.Prints().size();
    memset(buffer, 0xAB, 50);
    // These 50 bytes do exist in the stream, yet they are refused, because the error lasts for the
    // rest of this reading.
    EXPECT_FALSE(reader.Read(buffer, 50));
    EXPECT_EQ(std::vector<uint8_t>(50, 0), std::vector<uint8_t>(buffer, buffer + 50));
    EXPECT_EQ(messages, capture.Prints().size());
}

TEST(BlockMemoryCacheWriterTests, BlockReaderRefusesALengthItsBlocksCannotHold)
{
    uint8_t block[256] = {};
    const uint8_t* blocks[1] = {block};
    LogCapture capture;
    // One block of 256 bytes cannot hold 257. The view then takes a length of 0, so even block 0
    // cannot be locked.
    MemoryCacherReadBlocks tooLong(blocks, 1, 256, 257);
    EXPECT_TRUE(capture.Contains("cannot hold"));
    EXPECT_EQ(0u, tooLong.GetStreamLength());
    const uint8_t* start;
    const uint8_t* end;
    EXPECT_FALSE(tooLong.LockCacheBlock(0, &start, &end));

    // A length shorter than the block is fine, and the locked range ends at byte 100 rather than
    // at the end of the block.
    MemoryCacherReadBlocks exact(blocks, 1, 256, 100);
    ASSERT_TRUE(exact.LockCacheBlock(0, &start, &end));
    EXPECT_EQ(100, end - start);
    EXPECT_FALSE(exact.LockCacheBlock(1, &start, &end));
}

TEST(BlockMemoryCacheWriterTests, BinaryTransferRoundTripsThroughTheBlocks)
{
    Record source;
    source.id = 42;
    // 600 characters cover more than two blocks, and the 200 numbers after them take another 800
    // bytes, so both fields cross block borders.
    source.name = core::string(std::string(600, 'x').c_str());
    for (int32_t i = 0; i < 200; ++i)
        source.values.push_back(i * 3);
    source.reference = -1234;

    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CachedWriter cursor;
    cursor.InitWrite(memory);
    BinaryWrite write(cursor, kTransferNoHierarchyLinks);
    write.Transfer(source, "Base");
    size_t length = 0;
    // Ends the object and the stream below it and reports the number of bytes. ReadBack relies on
    // the file length being set from here on.
    ASSERT_TRUE(write.EndWriting(&length));
    // The bytes went into the blocks through the cursor, so there is no single buffer to point at.
    EXPECT_EQ(nullptr, write.GetData());

    // The same bytes as the plain in-memory stream.
    BinaryWrite plain(kTransferNoHierarchyLinks);
    plain.Transfer(source, "Base");
    ASSERT_EQ(plain.GetSize(), length);
    EXPECT_EQ(std::vector<uint8_t>(plain.GetData(), plain.GetData() + plain.GetSize()), ReadBack(memory));

    MemoryCacherReadBlocks blocks(memory.GetBlocks(), memory.GetBlockCount(), 256, memory.GetFileLength());
    CachedReader reader;
    reader.InitRead(blocks);
    BinaryRead read(reader, kTransferCloneRead | kTransferNoHierarchyLinks | kTransferNoScriptCallbacks);
    Record copy;
    read.Transfer(copy, "Base");
    ASSERT_FALSE(read.HasError());
    // Every stored byte was used, so the reading side agrees with the writing side on the length
    // of each field.
    EXPECT_TRUE(read.AtEnd());
    EXPECT_EQ(42, copy.id);
    EXPECT_EQ(source.name, copy.name);
    EXPECT_EQ(source.values.size(), copy.values.size());
    EXPECT_TRUE(std::equal(source.values.begin(), source.values.end(), copy.values.begin()));
    EXPECT_EQ(-1234, copy.reference);
}

TEST(BlockMemoryCacheWriterTests, BinaryReadOfATruncatedBlockStreamFailsCleanly)
{
    Record source;
    source.name = "name";
    for (int32_t i = 0; i < 100; ++i)
        source.values.push_back(i);
    BinaryWrite plain;
    plain.Transfer(source, "Base");

    // Only the first 200 bytes reach the blocks.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CachedWriter cursor;
    cursor.InitWrite(memory);
    // The 100 numbers alone need 400 bytes, so the cut falls inside the array. Its stored count
    // asks for more than what remains.
    ASSERT_TRUE(cursor.Write(plain.GetData(), 200));
    ASSERT_TRUE(cursor.CompleteWriting());

    MemoryCacherReadBlocks blocks(memory.GetBlocks(), memory.GetBlockCount(), 256, memory.GetFileLength());
    CachedReader reader;
    reader.InitRead(blocks);
    BinaryRead read(reader);
    Record copy;
    LogCapture capture;
    read.Transfer(copy, "Base");
    EXPECT_TRUE(read.HasError());
    // Either message will do: the array may be refused by its count or by running out of bytes.
    EXPECT_TRUE(capture.Contains("invalid element count") || capture.Contains("truncated"));
}

TEST(RemapFunctorTempRemapTableTests, MapsListedIDsAndLeavesOthersAlone)
{
    TempRemapTable table(kMemTempAlloc);
    // The pairs go in out of order, so the ascending order checked below is the work of
    // SortTempRemapTable. The functor is given the table after the sorting.
    table.push_back({-20, -120});
    table.push_back({5, 105});
    table.push_back({-12, -112});
    table.push_back({-400, -500});
    SortTempRemapTable(table);
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].first, table[i].first);

    RemapFunctorTempRemapTable functor(table);
    struct Case
    {
        int32_t in;
        int32_t out;
    };
    // The IDs that must stay unchanged lie in different places relative to the keys: -14 between
    // -20 and -12, 6 just after 5, -401 below the smallest key and 1000 above the largest. 0 is
    // not in the table and stays 0.
    const Case cases[] = {{-20, -120}, {5, 105}, {-12, -112},  {-400, -500}, {0, 0},
                          {-14, -14},  {6, 6},   {-401, -401}, {1000, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(c.out, functor.RemapID(c.in, 0)) << c.in;

    // An empty table maps nothing: RemapID hands the ID back and the lookup gives null.
    TempRemapTable empty(kMemTempAlloc);
    RemapFunctorTempRemapTable none(empty);
    EXPECT_EQ(-20, none.RemapID(-20, 0));
    EXPECT_EQ(nullptr, FindInTempRemapTable(empty, 3));
}

TEST(RemapFunctorTempRemapTableTests, RemapTransferRewritesOnlyReferencesInTheTable)
{
    TempRemapTable table(kMemTempAlloc);
    table.push_back({-30, -90});
    SortTempRemapTable(table);
    RemapFunctorTempRemapTable functor(table);

    Record inside;
    inside.reference = -30;
    Record outside;
    outside.reference = -32;
    // Takes the functor by pointer, so the functor and its table have to live as long as the
    // transfers.
    PPtrRemapTransfer remap(&functor, true, kTransferNoHierarchyLinks | kTransferNoScriptCallbacks);
    // References are rewritten in place in the object that is visited. -30 is in the table and
    // becomes -90; -32 is not and stays.
    remap.Transfer(inside, "Base");
    remap.Transfer(outside, "Base");
    EXPECT_EQ(-90, inside.reference);
    EXPECT_EQ(-32, outside.reference);
}
