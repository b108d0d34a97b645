#pragma once
// FileCacherRead: the cached reader's source over a file, held as two block slots filled by the
// asynchronous read manager. With read-ahead, locking block n also starts reading block n + 1
// into the other slot in the background.
//
// Readers may nest over one file (an object read while another one's read is under way): a slot
// stays put while any reader holds it locked, and a block asked for while both slots are held is
// refused rather than read over a block in use.
//
// A block that cannot be read (past the end of the file, or a read that failed) is refused:
// its slot is emptied and never served with what it held before.
//
//   FileCacherRead file(kMemFile, "Data/level0", 7168, false);
//   CachedReader reader;
//   reader.InitRead(file, objectOffset, objectSize);
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Threads/Semaphore.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // blockSize is rounded up to a multiple of 4.
    FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool readAhead);
    // Waits for reads in flight, frees the slots and closes the read manager's handle.
    ~FileCacherRead() override;

    bool DirectRead(void* destination, uint64_t position, size_t size) override;
    bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return m_Path.c_str(); }
    uint64_t GetStreamLength() const override { return m_FileLength; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int64_t block = -1; // -1: holds nothing usable
        int locked = 0; // readers holding the block
        uint64_t size = 0;
        bool inFlight = false;
        AsyncReadCommand command;
        PlatformSemaphore done;
        int32_t result = AsyncReadCommand::kStatusDone;
    };

    static void OnReadDone(AsyncReadCommand& command, AsyncReadCommand::Status status);
    // Starts (or, synchronous, runs) the read of a block into a slot; false when the block lies
    // past the end of the file or the read failed. The slot holds the block only on success.
    bool IssueRead(size_t block, Slot& slot, bool synchronous);
    // Waits for the slot's read in flight; a failed read empties the slot.
    void Wait(Slot& slot);

    MemLabelId m_Label;
    size_t m_BlockSize;
    uint64_t m_FileLength;
    core::string m_Path;
    bool m_ReadAhead;
    Slot m_Slots[2];
};
