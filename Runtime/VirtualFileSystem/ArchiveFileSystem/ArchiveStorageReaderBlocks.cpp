// Reading byte ranges of an archive's uncompressed data: finding the blocks, reading their stored
// bytes, decoding them whole or in windows, and the cache of decoded blocks shared by readers.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveCachedBlock.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
// Decode results.
const int kDecodeOk = 0;
// Not negative, so ReadWholeBlock and ReadFromBlock report it as success with a count of zero: a
// block that is not streamed and is cut short by the end of the file becomes a short read.
// DecodeNextWindow turns it into kDecodeFailed before returning.
const int kDecodeIncomplete = 1;
const int kDecodeFailed = -1;
// ReadStored itself returned false, as opposed to delivering too few bytes. Like every negative
// result it makes the whole read fail.
const int kDecodeReadFailed = -2;
// Another reader took a record for the block between the look-up and the acquisition.
const int kDecodeRetry = 2;

// How much of a legacy archive's data start is collected while waiting for its directory.
const size_t kMaxDirectoryStreamSize = 16u << 20;

// The seconds a reader sleeps between checks while another reader decodes the block it wants.
const double kBusyWaitSeconds = 0.01;
} // namespace

// The index must be a real block: kNoBlock would index past the table, which is why
// RetargetCachedBlock tests for it first.
bool ArchiveStorageReader::IsStreamed(uint32_t block) const
{
    return (m_Blocks[block].flags & kBlockStreamed) != 0;
}

// Creates each decompressor on first use and keeps it for later calls. Null comes back for a kind
// outside the table or when creation gave nothing, so callers test the result. It is called with
// m_CacheMutex held (RetargetCachedBlock, FreeCachedBlocks), so nothing under m_DecompressorMutex
// may take m_CacheMutex.
IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t kind)
{
    if (kind >= kDecompressorCount)
        return nullptr;
    // Covers both the test and the creation, so two threads asking for the same kind cannot each
    // create one.
    Mutex::AutoLock lock(m_DecompressorMutex);
    if (m_Decompressors[kind] == nullptr)
        m_Decompressors[kind] = CreateDecompressor(static_cast<int>(kind), m_Label);
    return m_Decompressors[kind];
}

bool ArchiveStorageReader::FindBlock(uint64_t offset, uint32_t* index) const
{
    const size_t blockCount = m_Blocks.size();
    // The offset table holds one entry more than there are blocks, the last being the total size.
    // A table of another length is refused rather than searched.
    if (blockCount == 0 || m_UncompressedOffsets.size() != blockCount + 1 || offset >= m_UncompressedOffsets.back())
        return false;
    const uint64_t* first = m_UncompressedOffsets.data();
    // The first entry greater than the offset is the end of the block wanted, so the block is the
    // entry before it. With offsets 0, 100, 250, offset 100 finds entry 2 and gives block 1. With
    // an empty block in 0, 100, 100, 250 it finds entry 3 and gives block 2, passing over the
    // empty one.
    const uint64_t* found = std::upper_bound(first, first + blockCount + 1, offset);
    *index = static_cast<uint32_t>(found - first - 1);
    return true;
}

// Walks the blocks from the one holding the offset and appends each part to the buffer. With
// blocks of 100 and 150 bytes, offset 60 and size 100 take 40 bytes from block 0 and 60 from block
// 1. A size of zero still needs an offset inside the data; it then succeeds with a count of zero.
bool ArchiveStorageReader::ReadRange(uint64_t offset, uint64_t size, void* buffer, uint64_t* count)
{
    if (count != nullptr)
        *count = 0;
    uint32_t first = 0;
    if (!FindBlock(offset, &first))
        return false;
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint64_t sum = 0;
    for (uint32_t block = first; block < m_Blocks.size() && sum < size; ++block)
    {
        const uint32_t blockSize = m_Blocks[block].uncompressedSize;
        const uint32_t inBlock = block == first ? static_cast<uint32_t>(offset - m_UncompressedOffsets[block]) : 0;
        const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(size - sum, blockSize - inBlock));
        uint64_t delivered = 0;
        // A block wanted in full goes straight to the caller's buffer and leaves no cache record;
        // a part of a block goes through the cache, where later small reads can find it again.
        const bool succeeded = (inBlock == 0 && chunk == blockSize)
                                   ? ReadWholeBlock(block, destination + sum, &delivered)
                                   : ReadFromBlock(block, inBlock, chunk, destination + sum, &delivered);
        if (!succeeded)
        {
            // Counts the blocks finished before the failing one; bytes the failing block may
            // already have written are left out.
            if (count != nullptr)
                *count = sum;
            return false;
        }
        sum += delivered;
        // A short block ends the read, since going on would place the next block's bytes where the
        // missing ones belong.
        if (delivered < chunk)
            break;
    }
    // The acquire load pairs with the release store in FeedDirectoryStream, so a reader that sees
    // the flag set also sees the parsed directory. ReadStored has let go of m_FileMutex by now,
    // which FeedDirectoryStream takes itself.
    if (sum > 0 && !__atomic_load_n(&m_DirectoryReady, __ATOMIC_ACQUIRE))
        FeedDirectoryStream(offset, buffer, sum);
    if (count != nullptr)
        *count = sum;
    return true;
}

// Reads stored bytes, with position counted from the start of the data. A short read is a success
// with a smaller count; on failure the count stays zero even if the first of two reads worked.
bool ArchiveStorageReader::ReadStored(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    *count = 0;
    Mutex::AutoLock lock(m_FileMutex);
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    // With the length field skipped, stored bytes 0 to 4 lie at the data offset and byte 5 lies 8
    // bytes further on, at 13. A read of 10 bytes from position 3 takes 2 bytes at 3, then 8 bytes
    // at 13.
    if (m_SkipWebLengthField && position < 5)
    {
        // Stored bytes 0 to 4 are the LZMA properties, where they lie.
        const uint64_t head = std::min<uint64_t>(size, 5 - position);
        uint64_t got = 0;
        if (!m_File.ReadAt(m_DataOffset + position, head, destination, &got))
            return false;
        done = got;
        position += got;
        // Going on after a short head would leave a hole in the buffer, and a request that ends
        // within the head needs no second read.
        if (got < head || done == size)
        {
            *count = done;
            return true;
        }
    }
    const uint64_t physical = m_DataOffset + position + (m_SkipWebLengthField ? 8 : 0);
    uint64_t got = 0;
    if (!m_File.ReadAt(physical, size - done, destination + done, &got))
        return false;
    *count = done + got;
    return true;
}

// The buffer must hold the block's full decoded size; ReadRange calls this only when the requested
// chunk equals it.
bool ArchiveStorageReader::ReadWholeBlock(uint32_t block, void* buffer, uint64_t* count)
{
    const ArchiveBlock& info = m_Blocks[block];
    if ((info.flags & kBlockCompressionMask) == kCompressionNone)
        return ReadStored(m_CompressedOffsets[block], info.uncompressedSize, buffer, count);

    // Decoded straight into the caller's buffer, without the cache.
    CachedBlock record(kMemTempAlloc);
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // The record borrows the caller's buffer as its data, so no resize during the decode may
    // exceed the block's decoded size, or the bytes would end up elsewhere.
    record.data.assign_external(bytes, bytes + info.uncompressedSize);
    RetargetCachedBlock(&record, block);
    // A streamed block is decoded as one window as large as the block, so a single call yields all
    // of it.
    const int result = IsStreamed(block) ? DecodeNextWindow(&record, info.uncompressedSize) : DecodeBlock(&record);
    // Must come before the record is retargeted, which sets the data size back to zero.
    if (result == kDecodeOk)
        *count = record.data.size();
    // Destroys the stream state. This record is not in m_CachedBlocks, so FreeCachedBlocks would
    // never reach it.
    RetargetCachedBlock(&record, kNoBlock);
    return result >= 0;
}

// Copies part of a block out of a cache record, decoding further windows of a streamed block as
// needed. For offset 200000 in a fresh streamed record the first window ends at 65536, and three
// more are decoded before the one starting at 196608 holds the position.
bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint32_t inBlock, uint32_t length, void* buffer,
                                         uint64_t* count)
{
    *count = 0;
    const ArchiveBlock& info = m_Blocks[block];
    if ((info.flags & kBlockCompressionMask) == kCompressionNone)
        return ReadStored(m_CompressedOffsets[block] + inBlock, length, buffer, count);

    int status = kDecodeOk;
    CachedBlock* record = nullptr;
    // Look-up and acquisition take m_CacheMutex separately, so another reader can take a record
    // for the block in between; kDecodeRetry then leads back to the look-up, which shares that
    // record.
    do
    {
        record = FindCachedBlock(block, inBlock);
        if (record == nullptr)
            record = AcquireCachedBlock(block, &status);
    } while (record == nullptr && status == kDecodeRetry);
    if (record == nullptr)
        return status >= 0;

    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    while (copied < length && status >= 0)
    {
        const uint64_t position = uint64_t(inBlock) + copied;
        const uint64_t windowEnd = uint64_t(record->windowStart) + record->data.size();
        if (position >= windowEnd)
        {
            // A block that is not streamed is already decoded to its end, so there is nothing
            // further to fetch.
            if (!record->streamed)
                break;
            status = DecodeNextWindow(record, kStreamWindowSize);
            // An empty window means the block's end has been reached or nothing could be decoded;
            // without this exit the loop could ask for the same window forever.
            if (record->data.empty())
                break;
            continue;
        }
        // Windows only move forward, and the subtraction below would wrap for a position before
        // the window.
        if (position < record->windowStart)
            break;
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(length - copied, windowEnd - position));
        memcpy(destination + copied, record->data.data() + (position - record->windowStart), take);
        copied += take;
    }
    // Needed on every path once a record is held, failed decodes included: a record left in use
    // could never be chosen again, and a streamed one would stay busy.
    ReleaseCachedBlock(record);
    *count = copied;
    return status >= 0;
}

// Returns a record with a use taken, which ReleaseCachedBlock gives back, or null when the caller
// has to acquire one. A streamed record is also returned busy, so it belongs to this reader until
// the release.
CachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t inBlock)
{
    const bool streamed = IsStreamed(block);
    m_CacheMutex.Lock();
    for (CachedBlock* record : m_CachedBlocks)
    {
        if (record->blockIndex != block)
            continue;
        if (!streamed)
        {
            // Shared by any number of readers once decoded; wait while another reader decodes it.
            record->users.fetch_add(1);
            // The use taken above keeps AcquireCachedBlock from choosing this record for another
            // block, so the lock can be dropped while waiting. Holding it would stop the decoding
            // reader from cleaning up after a failure.
            m_CacheMutex.Unlock();
            while (record->busy.load() != 0)
                Thread::Sleep(kBusyWaitSeconds);
            m_CacheMutex.Lock();
            // A failed decode points the record at kNoBlock before clearing busy, so a waiting
            // reader notices here and tries the block itself.
            if (record->blockIndex != block)
            {
                record->users.fetch_sub(1);
                m_CacheMutex.Unlock();
                return nullptr;
            }
            record->lastUse = __atomic_fetch_add(&m_NextUseStamp, 1, __ATOMIC_RELAXED);
            m_CacheMutex.Unlock();
            return record;
        }
        // A streamed block serves one reader at a time, and only from its current window on.
        int expected = 0;
        if (record->busy.compare_exchange_strong(expected, 1))
        {
            // The window's end is accepted as well, which lets a sequential reader carry on. With
            // a window from 65536 to 131072, offset 131072 matches and the next window gets
            // decoded; offsets 10000 and 200000 do not match and start over in a record of their
            // own.
            if (record->windowStart <= inBlock && inBlock <= uint64_t(record->windowStart) + record->data.size())
            {
                record->users.fetch_add(1);
                record->lastUse = __atomic_fetch_add(&m_NextUseStamp, 1, __ATOMIC_RELAXED);
                m_CacheMutex.Unlock();
                return record;
            }
            // The window does not suit this read, so the claim is given back and the search goes
            // on: several records may hold the same streamed block at different windows.
            record->busy.store(0);
        }
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

// Takes the least recently used idle record, or adds one when all are in use, and decodes the
// block or its first window into it. Null comes with the reason in *status. Records are not
// removed here, so their number grows with the number in use at once until FreeCachedBlocks.
CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t block, int* status)
{
    const bool streamed = IsStreamed(block);
    CachedBlock* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        // A block that is not streamed is decoded once: when another reader has taken a record
        // for it since this one looked, share that record instead.
        for (CachedBlock* record : m_CachedBlocks)
        {
            if (!streamed && record->blockIndex == block)
            {
                *status = kDecodeRetry;
                return nullptr;
            }
        }
        for (CachedBlock* record : m_CachedBlocks)
        {
            int expected = 0;
            // Busy is claimed before the use count is looked at, and the best candidate so far
            // stays claimed while the rest are compared.
            if (!record->busy.compare_exchange_strong(expected, 1))
                continue;
            if (record->users.load() == 0 && (chosen == nullptr || record->lastUse < chosen->lastUse))
            {
                if (chosen != nullptr)
                    chosen->busy.store(0);
                chosen = record;
            }
            else
            {
                record->busy.store(0);
            }
        }
        if (chosen == nullptr)
        {
            chosen = TEVRA_NEW(CachedBlock, m_Label)(m_Label);
            chosen->busy.store(1);
            m_CachedBlocks.push_back(chosen);
        }
        // Done under the lock, with busy already set: a reader looking for this block from now on
        // finds the record and waits instead of decoding the block again.
        RetargetCachedBlock(chosen, block);
        // A plain store loses no count, since the record was new or had no users and
        // FindCachedBlock adds users only under this lock.
        chosen->users.store(1);
    }

    // Runs without m_CacheMutex, so readers of other blocks go on meanwhile; busy keeps the record
    // from being read or reused.
    const int result = streamed ? DecodeNextWindow(chosen, kStreamWindowSize) : DecodeBlock(chosen);
    *status = result;
    if (result < 0 || (result == kDecodeIncomplete && !streamed))
    {
        Mutex::AutoLock lock(m_CacheMutex);
        // Must precede clearing busy, as waiting readers tell a failed decode by the changed block
        // index.
        RetargetCachedBlock(chosen, kNoBlock);
        chosen->users.fetch_sub(1);
        chosen->busy.store(0);
        return nullptr;
    }
    // Opens the decoded block to any number of readers. A streamed record stays busy, because its
    // window moves as its reader goes on.
    if (!streamed)
        chosen->busy.store(0);
    return chosen;
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock* record)
{
    // Read before the use is given back: a record that is not streamed can be retargeted as soon
    // as its users reach zero, and a changed value here would clear the busy flag of its new
    // owner.
    const bool streamed = record->streamed;
    record->users.fetch_sub(1);
    if (streamed)
        record->busy.store(0);
}

// Points a record at another block, or at none, and forgets its window and pending input. The
// caller must own the record alone: busy and without other users, or failed and about to be let
// go.
void ArchiveStorageReader::RetargetCachedBlock(CachedBlock* record, uint32_t block)
{
    const bool streamed = block != kNoBlock && IsStreamed(block);
    const uint32_t kind = block != kNoBlock ? (m_Blocks[block].flags & kBlockCompressionMask) : 0;
    // Must run while record->kind still names the decompressor that made the state. A state of the
    // same kind is kept and handed to CreateStreamState below.
    if (record->streamState != nullptr && (!streamed || kind != record->kind))
    {
        if (IDecompressor* decompressor = GetDecompressor(record->kind))
            decompressor->DestroyStreamState(record->streamState);
        record->streamState = nullptr;
    }
    record->blockIndex = block;
    record->windowStart = 0;
    record->data.resize_uninitialized(0);
    record->kind = kind;
    record->streamed = streamed;
    if (streamed && kind != kCompressionNone)
    {
        if (IDecompressor* decompressor = GetDecompressor(kind))
            decompressor->CreateStreamState(&record->streamState);
    }
    record->input.resize_uninitialized(0);
    record->inputConsumed = 0;
    record->inputRead = 0;
    record->lastUse = __atomic_fetch_add(&m_NextUseStamp, 1, __ATOMIC_RELAXED);
}

// Decodes a whole block into record->data. It needs a record freshly pointed at the block by
// RetargetCachedBlock, and succeeds only with exactly the size the table gives.
int ArchiveStorageReader::DecodeBlock(CachedBlock* record)
{
    const uint32_t block = record->blockIndex;
    IDecompressor* decompressor = GetDecompressor(record->kind);
    if (decompressor == nullptr)
        return kDecodeFailed;
    const ArchiveBlock& info = m_Blocks[block];
    const uint32_t uncompressed = info.uncompressedSize;
    const uint32_t compressed = info.compressedSize;
    // Counts attempts, so a block whose read or decode then fails is included, as is one stored as
    // it is.
    __atomic_add_fetch(&m_DecodeCount, 1, __ATOMIC_RELAXED);
    record->data.resize_uninitialized(uncompressed);
    uint64_t got = 0;
    if (compressed == uncompressed)
    {
        // Compression did not shrink it: the block is stored as it is, whatever its kind says.
        if (!ReadStored(m_CompressedOffsets[block], compressed, record->data.data(), &got))
            return kDecodeReadFailed;
        FAIL_IF_V(got < compressed, kDecodeIncomplete, "Archive %s: block %u is cut short", GetArchivePath(), block);
        record->windowStart = 0;
        return kDecodeOk;
    }
    record->input.resize_uninitialized(compressed);
    if (!ReadStored(m_CompressedOffsets[block], compressed, record->input.data(), &got))
        return kDecodeReadFailed;
    FAIL_IF_V(got < compressed, kDecodeIncomplete, "Archive %s: block %u is cut short", GetArchivePath(), block);
    size_t sourceSize = compressed;
    size_t produced = uncompressed;
    const bool decoded = decompressor->Decompress(record->input.data(), &sourceSize, record->data.data(), &produced);
    FAIL_IF_V(!decoded || produced != uncompressed, kDecodeFailed,
              "Archive %s: block %u does not decode to its %u bytes (%s, %zu bytes)", GetArchivePath(), block,
              uncompressed, decoded ? "decoded" : "decoder failed", produced);
    record->windowStart = 0;
    return kDecodeOk;
}

// Replaces the record's window with the next one, at most maximum bytes long. The stream state and
// unused input stay in the record between calls, so windows come strictly in order. A block of
// 150000 bytes gives windows of 65536, 65536 and 18928 bytes, then an empty one with kDecodeOk.
int ArchiveStorageReader::DecodeNextWindow(CachedBlock* record, uint32_t maximum)
{
    const uint32_t block = record->blockIndex;
    IDecompressor* decompressor = GetDecompressor(record->kind);
    if (decompressor == nullptr)
        return kDecodeFailed;
    const ArchiveBlock& info = m_Blocks[block];
    const uint32_t uncompressed = info.uncompressedSize;
    const uint32_t compressed = info.compressedSize;
    // Steps over the previous window; after RetargetCachedBlock both values are zero, so the first
    // window starts at 0.
    record->windowStart += static_cast<uint32_t>(record->data.size());
    const uint32_t wanted = std::min(maximum, uncompressed - record->windowStart);
    record->data.resize_uninitialized(wanted);
    if (wanted == 0)
        return kDecodeOk;
    __atomic_add_fetch(&m_DecodeCount, 1, __ATOMIC_RELAXED);

    uint32_t produced = 0;
    int result = kDecodeOk;
    for (;;)
    {
        // Refills only once the held input is used up, as the refill overwrites it. Input left
        // over when a window fills is used first by the next call.
        if (record->inputConsumed >= record->input.size() && record->inputRead < compressed)
        {
            const uint32_t next = std::min<uint32_t>(kStreamWindowSize, compressed - record->inputRead);
            record->input.resize_uninitialized(next);
            uint64_t got = 0;
            if (!ReadStored(m_CompressedOffsets[block] + record->inputRead, next, record->input.data(), &got))
            {
                result = kDecodeReadFailed;
                break;
            }
            record->input.resize_uninitialized(static_cast<size_t>(got));
            record->inputConsumed = 0;
            // Advances by what actually arrived, so after a short read the next refill asks for
            // the remainder.
            record->inputRead += static_cast<uint32_t>(got);
        }
        const uint32_t available = static_cast<uint32_t>(record->input.size()) - record->inputConsumed;
        // Set once the last stored byte has been read and this window reaches the block's end. The
        // decoder is then called even without input, with a null source, so it can hand out what
        // it still holds.
        const bool final = record->inputRead == compressed && record->windowStart + wanted == uncompressed;
        if (available == 0 && !final)
        {
            result = kDecodeIncomplete;
            break;
        }
        // Both sizes go in as the room available and come back as the bytes consumed and produced.
        size_t used = available;
        size_t made = wanted - produced;
        const uint8_t* source = available > 0 ? record->input.data() + record->inputConsumed : nullptr;
        if (!decompressor->DecompressStream(record->streamState, source, &used, record->data.data() + produced, &made,
                                            final))
        {
            result = kDecodeFailed;
            break;
        }
        // A call that neither consumes nor produces would repeat forever.
        if (used == 0 && made == 0)
        {
            result = kDecodeIncomplete;
            break;
        }
        record->inputConsumed += static_cast<uint32_t>(used);
        produced += static_cast<uint32_t>(made);
        if (produced >= wanted)
            break;
    }
    // Cuts the window to the bytes really decoded, so a failed window does not expose
    // uninitialized ones.
    record->data.resize_uninitialized(produced);
    // The table promises the block's decoded size: a stream that ends or stalls before it is
    // corrupt, never a short success.
    FAIL_IF_V(result == kDecodeIncomplete, kDecodeFailed,
              "Archive %s: streamed block %u ends at byte %u, before its %u bytes", GetArchivePath(), block,
              record->windowStart + produced, uncompressed);
    FAIL_IF_V(result == kDecodeFailed, result, "Archive %s: streamed block %u cannot be decoded at byte %u",
              GetArchivePath(), block, record->windowStart + produced);
    return result;
}

// Collects the start of the data from ordinary reads until ParseLegacyDirectory accepts it, then
// drops the collected bytes.
void ArchiveStorageReader::FeedDirectoryStream(uint64_t offset, const void* bytes, uint64_t count)
{
    Mutex::AutoLock lock(m_FileMutex);
    // Another reader may have finished the directory between the test in ReadRange and this lock.
    if (m_DirectoryReady)
        return;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    bool ready = false;
    // A first read from offset 0 may hold the whole directory, in which case nothing is copied.
    if (offset == 0 && m_DirectoryStream == nullptr)
        ready = ParseLegacyDirectory(data, static_cast<size_t>(count));
    if (!ready)
    {
        if (m_DirectoryStream == nullptr)
            m_DirectoryStream = TEVRA_NEW(dynamic_array<uint8_t>, m_Label)(m_Label);
        // Only bytes that continue what is held help: the directory lies at the start.
        const uint64_t held = m_DirectoryStream->size();
        if (offset <= held && offset + count > held && held < kMaxDirectoryStreamSize)
        {
            // Takes only the part beyond what is held. With 1000 bytes held, a read of 900 bytes
            // at 600 adds its last 500, starting 400 bytes in; a read at 2000 would leave a gap
            // and is ignored.
            const uint64_t fresh = std::min<uint64_t>(offset + count - held, kMaxDirectoryStreamSize - held);
            const uint8_t* from = data + (held - offset);
            m_DirectoryStream->insert(m_DirectoryStream->end(), from, from + fresh);
            ready = ParseLegacyDirectory(m_DirectoryStream->data(), m_DirectoryStream->size());
        }
    }
    if (ready)
    {
        TEVRA_DELETE(m_DirectoryStream, m_Label);
        m_DirectoryStream = nullptr;
        // Comes last, since readers that see the flag set use the directory without taking the
        // lock.
        __atomic_store_n(&m_DirectoryReady, true, __ATOMIC_RELEASE);
    }
}

bool ArchiveStorageReader::GetFileLocation(const ArchiveNode& node, core::string& path, uint64_t& position,
                                           uint64_t& size)
{
    FileSystemHandler* handler = m_ArchiveEntry.GetHandler();
    if (handler == nullptr || node.size < 0 || node.offset < 0)
        return false;
    uint32_t first = 0;
    uint32_t last = 0;
    // The last byte, not the end, is looked up, so a node ending exactly at a block's end does not
    // pull in the next block. An empty node looks up its own offset and is refused when that is
    // the end of the data.
    const uint64_t lastByte = node.size > 0 ? uint64_t(node.offset) + uint64_t(node.size) - 1 : uint64_t(node.offset);
    if (!FindBlock(uint64_t(node.offset), &first) || !FindBlock(lastByte, &last))
        return false;
    for (uint32_t block = first; block <= last; ++block)
    {
        if ((m_Blocks[block].flags & kBlockCompressionMask) != kCompressionNone)
            return false;
    }
    core::string archivePath;
    uint64_t archivePosition = 0;
    uint64_t archiveSize = 0;
    // The outputs are written only after the handler succeeds, so a refusal leaves the caller's
    // values alone.
    FileEntry entry(m_ArchiveEntry);
    if (!handler->GetFileLocation(entry, archivePath, archivePosition, archiveSize))
        return false;
    path = archivePath;
    // The node's distance into its first block is added to that block's stored position. With data
    // at 500, a node at 1200 and a block starting at 1000 uncompressed and 600 stored, this gives
    // 500 + 600 + 200 = 1300 within the archive. The archive's own position is added because it
    // may lie inside another file.
    position = archivePosition + m_DataOffset + uint64_t(node.offset) + m_CompressedOffsets[first] -
               m_UncompressedOffsets[first];
    size = uint64_t(node.size);
    return true;
}

// Deletes records without looking at their users or busy counts, so no reader may still hold one.
void ArchiveStorageReader::FreeCachedBlocks()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CachedBlock* record : m_CachedBlocks)
    {
        if (record->streamState != nullptr)
        {
            if (IDecompressor* decompressor = GetDecompressor(record->kind))
                decompressor->DestroyStreamState(record->streamState);
        }
        TEVRA_DELETE(record, m_Label);
    }
    m_CachedBlocks.clear_dealloc();
}

// Counts idle records too, including those that point at no block after a failed decode.
size_t ArchiveStorageReader::GetCachedBlockCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_CachedBlocks.size();
}
