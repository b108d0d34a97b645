#pragma once
// Gathers several arrays, and arrays whose pointers live inside other arrays of the same batch,
// into one allocation. Declare the arrays first, then Commit once:
//
//   BatchAllocator batch;
//   Hierarchy* hierarchy;
//   int root = batch.AllocateRoot(hierarchy);
//   batch.AllocateField<Vector3f>(root, offsetof(Hierarchy, positions), count);
//   void* block = batch.Commit(kMemTransform);   // hierarchy and its positions in one block
//
// The whole block is freed with the label given to Commit, through its first array's address.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

class BatchAllocator
{
public:
    enum
    {
        kMaxEntries = 64
    };

    BatchAllocator();

    // Declares an array of count elements placed at the next multiple of alignment (a power of
    // two). With parentIndex -1, destination is the address of the pointer that receives the
    // array; otherwise it is the byte offset of that pointer inside the array of entry
    // parentIndex. When copyBytes is not 0, Commit copies that many bytes from the array the
    // pointer held before into the new one. Returns the entry's index, or -1 when refused.
    int AddArray(void* destination, int parentIndex, size_t elementSize, size_t count, size_t alignment,
                 size_t copyBytes = 0);

    template <class T>
    int AllocateRoot(T*& destination, size_t count = 1, size_t alignment = alignof(T))
    {
        return AddArray(&destination, -1, sizeof(T), count, alignment);
    }

    // An array whose pointer lies at fieldOffset bytes inside entry parentIndex's array.
    template <class T>
    int AllocateField(int parentIndex, size_t fieldOffset, size_t count, size_t alignment = alignof(T))
    {
        return AddArray(reinterpret_cast<void*>(fieldOffset), parentIndex, sizeof(T), count, alignment);
    }

    // One allocation of the total with the block's alignment; every declared pointer is then
    // set to its array. Null (and no pointer touched) when nothing was declared or a
    // declaration was refused.
    void* Commit(MemLabelId label);

    uint64_t GetTotalSize() const { return m_TotalSize; }
    size_t GetAlignment() const { return m_Alignment; }
    int GetEntryCount() const { return m_EntryCount; }
    uint64_t GetEntryOffset(int index) const { return m_Entries[index].offset; }

private:
    int AddArrayChecked(void* destination, int parentIndex, size_t elementSize, size_t count, size_t alignment,
                        size_t copyBytes);

    struct Entry
    {
        void* destination;
        int parentIndex;
        uint64_t offset;
        uint64_t copyBytes;
        uint64_t size;
    };

    uint64_t m_TotalSize;
    int m_EntryCount;
    size_t m_Alignment;
    bool m_Invalid;
    Entry m_Entries[kMaxEntries];
};
