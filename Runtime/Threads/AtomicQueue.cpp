/*
 * A linked queue that always keeps one dummy node at its head. Producers swap themselves in at the
 * tail and then link the chain; Dequeue moves the head with a plain load and store, so only one
 * thread may consume at a time.
 */
#include "Runtime/Threads/AtomicQueue.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"

AtomicQueue::AtomicQueue(MemLabelId label) : m_Label(label)
{
    AtomicNode* dummy = static_cast<AtomicNode*>(TEVRA_MALLOC_ALIGNED(label, sizeof(AtomicNode), 8));
    dummy->Link(nullptr);
    dummy->data[0] = dummy->data[1] = dummy->data[2] = nullptr;
    m_Head = dummy;
    m_Tail = dummy;
}

AtomicQueue::~AtomicQueue()
{
    // Frees just the dummy; nodes still queued must be drained beforehand.
    TEVRA_FREE(m_Label, AtomicLoadRelaxed(&m_Head));
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    // Must precede the exchange: afterwards another producer may already have linked its node
    // here.
    last->Link(nullptr);
    AtomicNode* previous = AtomicExchange(&m_Tail, last);
    // Until this store the chain is cut after `previous`: the consumer sees the queue end there
    // and finds the new nodes on a later call.
    AtomicStore(&previous->_next, first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicNode* head = AtomicLoadRelaxed(&m_Head);
    AtomicNode* next = AtomicLoad(&head->_next);
    if (next == nullptr)
        return nullptr;
    // The old dummy leaves carrying the next node's data, and that node becomes the dummy. Callers
    // therefore get back a different node from the one enqueued with that data.
    head->data[0] = next->data[0];
    head->data[1] = next->data[1];
    head->data[2] = next->data[2];
    AtomicStore(&m_Head, next);
    return head;
}

bool AtomicQueue::IsEmpty() const
{
    return AtomicLoad(&AtomicLoad(&m_Head)->_next) == nullptr;
}

AtomicQueue* CreateAtomicQueue(MemLabelId label)
{
    void* memory = TEVRA_MALLOC_ALIGNED(label, sizeof(AtomicQueue), 64);
    return new (memory) AtomicQueue(label);
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    MemLabelId label = queue->GetLabel();
    TEVRA_DELETE(queue, label);
}

void DestroyAtomicQueuePair(AtomicQueue* first, AtomicQueue* second, MemLabelId label)
{
    AtomicQueue* queues[2] = {first, second};
    for (AtomicQueue* queue : queues)
    {
        if (queue == nullptr)
            continue;
        // Draining also hands out the constructor's dummy, so the label must suit both it and the
        // callers' nodes.
        while (AtomicNode* node = queue->Dequeue())
            TEVRA_FREE(label, node);
    }
    DestroyAtomicQueue(first);
    DestroyAtomicQueue(second);
}
