/*
 * Serves a file in fixed-size blocks from two buffers. Locking a block first looks for it in both
 * slots and waits for a background read still filling it; otherwise the block is read
 * synchronously into a slot with no holders. The pointers handed out stay good until the matching
 * unlock. The completion callback writes only the slot's result and signals its semaphore; the
 * other bookkeeping belongs to the calling thread.
 */
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"

// A requested size of 10 becomes (10 + 3) & ~3 = 12, and 0 becomes 4.
FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead)
    : m_Label(label),
      m_BlockSize(blockSize < 4 ? 4 : (blockSize + 3) & ~static_cast<size_t>(3)),
      m_FileLength(GetFileLength(path)),
      m_Path(path),
      m_ReadAhead(readAhead)
{
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(m_Label, m_BlockSize, 16));
        slot.done.Create();
        // The static callback finds its slot through this pointer.
        slot.command.userData = &slot;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        // A read in flight still writes into the buffer, so it must end before the free.
        Wait(slot);
        TEVRA_FREE(m_Label, slot.buffer);
    }
    AsyncReadCloseCachedFile(m_Path);
}

void FileCacherRead::OnReadDone(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    Slot* slot = static_cast<Slot*>(command.userData);
    // Stored before the signal, so the woken thread sees this read's outcome.
    slot->result = status;
    slot->done.Signal();
}

void FileCacherRead::Wait(Slot& slot)
{
    // Only background reads signal; waiting without one would block forever.
    if (!slot.inFlight)
        return;
    slot.done.WaitForSignal(-1);
    slot.inFlight = false;
    if (slot.result != AsyncReadCommand::kStatusDone)
        slot.block = -1;
}

bool FileCacherRead::IssueRead(size_t block, Slot& slot, bool synchronous)
{
    // The slot's command and buffer can't be reused until its earlier read has ended.
    Wait(slot);
    const uint64_t start = static_cast<uint64_t>(block) * m_BlockSize;
    if (start >= m_FileLength)
    {
        slot.block = -1;
        return false;
    }
    const uint64_t left = m_FileLength - start;
    // With 4096-byte blocks and a 10000-byte file, block 2 starts at 8192 and gets 1808 bytes;
    // block 3 is refused.
    slot.size = left < m_BlockSize ? left : m_BlockSize;
    slot.command.path = m_Path;
    slot.command.buffer = slot.buffer;
    slot.command.size = slot.size;
    slot.command.offset = start;
    slot.command.ranges = nullptr;
    slot.command.rangeCount = 0;
    slot.command.cancelled = 0;
    // Set before a background read completes, so a lookup finds the slot and waits instead of
    // reading twice.
    slot.block = static_cast<int64_t>(block);
    if (synchronous)
    {
        slot.command.callback = nullptr;
        AsyncReadRequestSync(slot.command);
        if (slot.command.GetStatus() != AsyncReadCommand::kStatusDone)
        {
            slot.block = -1;
            return false;
        }
        return true;
    }
    slot.command.callback = &FileCacherRead::OnReadDone;
    slot.inFlight = true;
    AsyncReadRequest(slot.command);
    return true;
}

bool FileCacherRead::LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end)
{
    FAIL_IF_V(start == nullptr || end == nullptr, false, "File block %zu locked without a place for its bounds", block);
    *start = *end = nullptr;
    Slot* slot = nullptr;
    for (Slot& candidate : m_Slots)
    {
        if (candidate.block == static_cast<int64_t>(block))
            slot = &candidate;
    }
    if (slot != nullptr)
        Wait(*slot); // a read-ahead into it may still run, and may have failed
    // Tested again because a failed read-ahead resets the block to -1 in Wait.
    if (slot == nullptr || slot->block != static_cast<int64_t>(block))
    {
        // The last slot that nobody holds locked.
        slot = m_Slots[1].locked == 0 ? &m_Slots[1] : m_Slots[0].locked == 0 ? &m_Slots[0] : nullptr;
        FAIL_IF_V(slot == nullptr, false, "File block %zu of '%s' asked for while both cached blocks are held", block,
                  m_Path.c_str());
        if (!IssueRead(block, *slot, true))
            return false;
    }
    ++slot->locked;
    *start = slot->buffer;
    *end = slot->buffer + slot->size;
    if (m_ReadAhead)
    {
        Slot& other = slot == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
        // Skipping a slot in flight keeps read-ahead from blocking in IssueRead; its result is
        // ignored, as the requested block is already locked.
        if (!other.inFlight && other.locked == 0 && other.block != static_cast<int64_t>(block) + 1)
            IssueRead(block + 1, other, false);
    }
    return true;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == static_cast<int64_t>(block) && slot.locked != 0)
        {
            --slot.locked;
            return;
        }
    }
}

bool FileCacherRead::DirectRead(void* destination, uint64_t position, size_t size)
{
    // Checking position first keeps the subtraction from wrapping.
    FAIL_IF_V(position > m_FileLength || m_FileLength - position < size, false, "m_FileSize - position < size");
    AsyncReadCommand command;
    command.path = m_Path;
    command.buffer = destination;
    command.offset = position;
    command.size = size;
    AsyncReadRequestSync(command);
    return command.GetStatus() == AsyncReadCommand::kStatusDone;
}
