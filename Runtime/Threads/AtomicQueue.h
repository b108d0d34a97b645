#pragma once
// Lock-free FIFO queue of AtomicNodes: any number of producers, one consumer at a time.
//
// The head is always a dummy node whose data words are stale. Dequeue hands back the old dummy
// carrying the data of the first real node, which becomes the new dummy: the caller owns the
// returned node, not necessarily the one it enqueued.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicNode.h"

class alignas(64) AtomicQueue
{
public:
    explicit AtomicQueue(MemLabelId label);
    ~AtomicQueue();
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    void Enqueue(AtomicNode* node);
    // Enqueues a chain already linked from first to last in one step.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // The old dummy node holding the data of the oldest entry, or null when the queue is empty.
    // Only one thread may dequeue at a time.
    AtomicNode* Dequeue();
    // From another thread than the consumer this is a hint: the answer may be stale at once.
    bool IsEmpty() const;

    MemLabelId GetLabel() const { return m_Label; }

private:
    AtomicNode* volatile m_Head; // written by the consumer only
    AtomicNode* volatile m_Tail;
    MemLabelId m_Label;
};
static_assert(sizeof(AtomicQueue) == 64, "a queue is one cache line");

// A queue and its first dummy node, both with the given label. Destroying it frees the node that
// is the dummy at that time and the queue; nodes still queued belong to the caller.
AtomicQueue* CreateAtomicQueue(MemLabelId label);
void DestroyAtomicQueue(AtomicQueue* queue);

// Destroys two queues whose nodes were all allocated with `label`: every node still queued in
// either is freed with it first.
void DestroyAtomicQueuePair(AtomicQueue* first, AtomicQueue* second, MemLabelId label);
