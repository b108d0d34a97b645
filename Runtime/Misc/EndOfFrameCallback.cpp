/*
 * Holds end-of-frame callbacks in two queues inside one runtime static. Enqueue wraps the callback
 * in a new node and picks the queue from m_Current; Trigger empties that queue, frees the nodes
 * and flips the index between 0 and 1. Execute destroys the callback, so nothing here deletes it.
 */
#include "Runtime/Misc/EndOfFrameCallback.h"
#include <atomic>
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
class EndOfFrameQueues
{
public:
    EndOfFrameQueues()
    {
        m_Queues[0] = CreateAtomicQueue(kMemThread);
        m_Queues[1] = CreateAtomicQueue(kMemThread);
    }

    ~EndOfFrameQueues()
    {
        // Both queues are drained: a callback queued for the next frame still runs at exit.
        Trigger();
        Trigger();
        DestroyAtomicQueue(m_Queues[0]);
        DestroyAtomicQueue(m_Queues[1]);
    }

    EndOfFrameQueues(const EndOfFrameQueues&) = delete;
    EndOfFrameQueues& operator=(const EndOfFrameQueues&) = delete;

    void Enqueue(EndOfFrameCallback* callback, bool nextFrame)
    {
        AtomicNode* node = TEVRA_NEW(AtomicNode, kMemThread)();
        node->data[0] = callback;
        int index = m_Current.load(std::memory_order_acquire);
        if (nextFrame)
            index ^= 1;
        m_Queues[index]->Enqueue(node);
    }

    // With m_Current at 0, a next-frame callback goes to queue 1: the first trigger drains queue 0
    // and flips, the second reaches it.
    void Trigger()
    {
        AtomicQueue* queue = m_Queues[m_Current.load(std::memory_order_relaxed)];
        while (AtomicNode* node = queue->Dequeue())
        {
            EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->data[0]);
            // The callback pointer is copied out first because the node is gone before Execute
            // runs.
            TEVRA_FREE(kMemThread, node);
            if (callback != nullptr)
                callback->Execute();
        }
        m_Current.store(m_Current.load(std::memory_order_relaxed) ^ 1, std::memory_order_release);
    }

private:
    AtomicQueue* m_Queues[2];
    std::atomic<int> m_Current{0};
};

RuntimeStatic<EndOfFrameQueues> s_EndOfFrameQueues(kMemThread, 64, "Misc", "EndOfFrameQueues");
} // namespace

void EndOfFrameCallbacks::Enqueue(EndOfFrameCallback* callback, bool nextFrame)
{
    s_EndOfFrameQueues->Enqueue(callback, nextFrame);
}

void EndOfFrameCallbacks::Trigger()
{
    s_EndOfFrameQueues->Trigger();
}
