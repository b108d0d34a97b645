#include "Runtime/Threads/ConcurrentFreeList.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicStack.h"

ConcurrentFreeList::ConcurrentFreeList(size_t recordSize, size_t initialCount, MemLabelId label)
    : m_Stack(CreateAtomicStack()), m_RecordSize(recordSize < sizeof(AtomicNode) ? sizeof(AtomicNode) : recordSize),
      m_Label(label)
{
    for (size_t i = 0; i < initialCount; ++i)
        m_Stack->Push(static_cast<AtomicNode*>(NewRecord()));
}

ConcurrentFreeList::~ConcurrentFreeList()
{
    while (AtomicNode* record = m_Stack->Pop())
        TEVRA_FREE(m_Label, record);
    DestroyAtomicStack(m_Stack);
}

void* ConcurrentFreeList::Allocate()
{
    if (AtomicNode* record = m_Stack->Pop())
        return record;
    return NewRecord();
}

void* ConcurrentFreeList::NewRecord()
{
    void* record = TEVRA_MALLOC_ALIGNED(m_Label, m_RecordSize, 16);
    std::memset(record, 0, m_RecordSize);
    return record;
}

void ConcurrentFreeList::Deallocate(void* record)
{
    if (record != nullptr)
        m_Stack->Push(static_cast<AtomicNode*>(record));
}
