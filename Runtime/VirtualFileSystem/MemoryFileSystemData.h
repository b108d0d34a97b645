#pragma once
// The bytes of a file that lives in memory. A MemoryFileData is shared by every node and open
// file that refers to it (atomic reference count; the last Release destroys it and frees it with
// its label). Each data object guards its bytes with its own mutex, so readers and writers of
// the same data on different threads see whole reads and writes.
//
// Two stores:
//   MultiBlocksMemoryFileData  fixed-size blocks allocated on first write; a block never
//                              written reads as zeros (sparse files cost no memory).
//   SingleBlockMemoryFileData  one contiguous buffer, possibly memory lent by its creator, which
//                              is never reallocated: writes beyond it are cut and reported.
//
// A memory file never grows beyond GetMemoryFileSizeLimit(); writes and lengths past it are
// refused (logged), so a write at an absurd position cannot exhaust memory for its block table.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/SharedObject.h"

class MemoryFileData : public ThreadSharedObject<MemoryFileData, SharedObjectFactory<MemoryFileData>>
{
public:
    explicit MemoryFileData(MemLabelId label) : ThreadSharedObject(label) {}

    // Locks the data's mutex and gives all bytes in one piece (null when the data is empty; never
    // null otherwise). The mutex stays held until Unlock with the same pointer on the same
    // thread. False, with nothing locked, when the piece cannot be assembled (logged).
    virtual bool Lock(void** bytes) = 0;
    // Releases what Lock gave and unlocks.
    virtual void Unlock(void* bytes) = 0;
    // Copies up to size bytes at position into buffer; the count copied (0 at or past the end).
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) = 0;
    // Writes the bytes at position, growing the data; the count written, which is less than
    // size when the store cannot hold them (logged).
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    // Cuts or extends the data; new bytes read as zeros. False (logged) when the store cannot
    // take that length.
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    // A deep copy with its own reference count of 1 (label "File").
    virtual MemoryFileData* Clone() = 0;

protected:
    ~MemoryFileData() override;
};

// The largest size a memory file may reach: the machine's physical memory.
uint64_t GetMemoryFileSizeLimit();

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    enum
    {
        kDefaultBlockSize = 8192
    };

    // Blocks are allocated with blockLabel, 16-byte aligned. blockSize must not be 0.
    MultiBlocksMemoryFileData(MemLabelId label, MemLabelId blockLabel, uint64_t blockSize = kDefaultBlockSize);

    bool Lock(void** bytes) override;
    void Unlock(void* bytes) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }
    // For tests: how many block slots exist and whether one holds memory.
    size_t GetBlockCount();
    bool IsBlockAllocated(size_t index);

protected:
    ~MultiBlocksMemoryFileData() override;

private:
    void FreeBlocksFrom(size_t index);
    // Checks that the data may reach end bytes; logs the refusal.
    bool CheckEnd(uint64_t position, uint64_t size, const char* operation) const;
    uint8_t* AllocateBlock(bool zero);

    MemLabelId m_BlockLabel;
    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With bytes and a size, the data refers to those bytes without copying them; it owns them
    // (frees them with label) only with takeOwnership. With a size and no bytes it starts empty
    // with that capacity reserved.
    SingleBlockMemoryFileData(MemLabelId label, void* bytes, uint64_t size, bool takeOwnership);

    bool Lock(void** bytes) override;
    void Unlock(void* bytes) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    // Lent memory is never reallocated: a write is cut at its capacity, and the cut is logged.
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    // Lent memory cannot be extended past its capacity.
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

    bool OwnsBytes() const { return m_Owned; }
    uint64_t GetCapacity() const { return m_Capacity; }

protected:
    ~SingleBlockMemoryFileData() override;

private:
    // Makes room for capacity bytes in owned memory; false (logged) when it cannot.
    bool Reserve(uint64_t capacity);

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};
