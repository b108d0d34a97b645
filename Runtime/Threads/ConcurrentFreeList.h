#pragma once
// Spare records of one size, shared by any number of threads without locks: taking pops a
// record from a lock-free stack (or allocates a new one when none is spare), giving back pushes
// it. A record is never freed while the list lives, so a thread that still reads a record it
// gave back reads valid memory; destruction frees every spare record.
//
//   ConcurrentFreeList list(sizeof(Command), 32, MemLabelId{kMemGfxDeviceId});
//   Command* command = static_cast<Command*>(list.Allocate());
//   ...
//   list.Deallocate(command);
//
// Records start with the stack's link (an AtomicNode's first word), so a record must be at
// least an AtomicNode in size; the list enlarges smaller sizes to that.
#include <cstddef>
#include "Runtime/Allocator/MemoryLabels.h"

class AtomicStack;

class ConcurrentFreeList
{
public:
    ConcurrentFreeList(size_t recordSize, size_t initialCount, MemLabelId label);
    // Frees the records given back; records still taken are the caller's loss to report.
    ~ConcurrentFreeList();
    ConcurrentFreeList(const ConcurrentFreeList&) = delete;
    ConcurrentFreeList& operator=(const ConcurrentFreeList&) = delete;

    // A record of the list's size, 16-byte aligned. A new record is zero-filled; a reused one
    // holds whatever its last user left, except the first word (the stack's link).
    void* Allocate();
    void Deallocate(void* record);

    size_t GetRecordSize() const { return m_RecordSize; }

private:
    void* NewRecord();

    AtomicStack* m_Stack;
    size_t m_RecordSize;
    MemLabelId m_Label;
};
