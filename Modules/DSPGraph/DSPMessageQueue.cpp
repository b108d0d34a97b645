#include "Modules/DSPGraph/DSPMessageQueue.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/ConcurrentFreeList.h"

namespace
{
constexpr size_t kInitialSpares = 16;
// A record block starts with the free list's link, which a thread that lost a race on the list
// may still read after the block was taken: the record itself begins past it, so that copying it
// in never writes the link.
constexpr size_t kRecordOffset = 16;

void* RecordIn(void* block)
{
    return static_cast<char*>(block) + kRecordOffset;
}
} // namespace

DSPMessageQueue::DSPMessageQueue(size_t recordSize)
    : m_Queue(CreateAtomicQueue(kMemAudio)),
      m_Nodes(TEVRA_NEW(ConcurrentFreeList, kMemAudio)(sizeof(AtomicNode), kInitialSpares, kMemAudio)),
      m_Records(TEVRA_NEW(ConcurrentFreeList, kMemAudio)(kRecordOffset + recordSize, kInitialSpares, kMemAudio)),
      m_RecordSize(recordSize)
{
}

DSPMessageQueue::~DSPMessageQueue()
{
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        m_Records->Deallocate(node->data[0]);
        m_Nodes->Deallocate(node);
    }
    DestroyAtomicQueue(m_Queue);
    TEVRA_DELETE(m_Records, kMemAudio);
    TEVRA_DELETE(m_Nodes, kMemAudio);
}

void DSPMessageQueue::PushBytes(const void* record)
{
    void* block = m_Records->Allocate();
    std::memcpy(RecordIn(block), record, m_RecordSize);
    AtomicNode* node = static_cast<AtomicNode*>(m_Nodes->Allocate());
    node->data[0] = block;
    node->data[1] = node->data[2] = nullptr;
    m_Queue->Enqueue(node);
}

bool DSPMessageQueue::PopBytes(void* record)
{
    AtomicNode* node = m_Queue->Dequeue();
    if (node == nullptr)
        return false;
    std::memcpy(record, RecordIn(node->data[0]), m_RecordSize);
    m_Records->Deallocate(node->data[0]);
    m_Nodes->Deallocate(node);
    return true;
}

bool DSPMessageQueue::IsEmpty() const
{
    return m_Queue->IsEmpty();
}
