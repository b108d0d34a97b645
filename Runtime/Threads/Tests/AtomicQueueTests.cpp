/*
 * Exercises the queue's order, its handling of the dummy node and its clean-up, then runs it under
 * load together with a node pool. Nodes are allocated by the caller, filled through their data
 * slots and handed over with Enqueue. What Dequeue returns belongs to the caller again, who frees
 * it or recycles it. The payloads are small integers stored as pointers, so they can be compared
 * without owning further memory.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/RecordingAllocator.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
// Packs an integer into a pointer-sized data slot. The result is only a number in disguise and
// must not be dereferenced; Value turns it back.
static void* Word(intptr_t v)
{
    return reinterpret_cast<void*>(v);
}
static intptr_t Value(void* p)
{
    return reinterpret_cast<intptr_t>(p);
}

TEST(AtomicQueue, EmptyQueueDequeuesNull)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(nullptr, queue->Dequeue());
    DestroyAtomicQueue(queue);
}

TEST(AtomicQueue, DequeueReturnsOldDummyCarryingTheData)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    // The node uses the same label as the queue, because the queue ends up owning it and frees it
    // on destruction.
    AtomicNode* node = static_cast<AtomicNode*>(TEVRA_MALLOC(kMemThread, sizeof(AtomicNode)));
    node->data[0] = Word(11);
    node->data[1] = Word(22);
    node->data[2] = Word(33);
    queue->Enqueue(node);
    EXPECT_FALSE(queue->IsEmpty());

    AtomicNode* out = queue->Dequeue();
    ASSERT_NE(nullptr, out);
    EXPECT_NE(node, out); // the former dummy
    EXPECT_EQ(11, Value(out->data[0]));
    EXPECT_EQ(22, Value(out->data[1]));
    EXPECT_EQ(33, Value(out->data[2]));
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(nullptr, queue->Dequeue());
    TEVRA_FREE(kMemThread, out);
    DestroyAtomicQueue(queue); // frees `node`, now the dummy
}

TEST(AtomicQueue, EnqueueAllKeepsOrderAcrossChains)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    AtomicNode* nodes[5];
    for (int i = 0; i < 5; ++i)
    {
        nodes[i] = static_cast<AtomicNode*>(TEVRA_MALLOC(kMemThread, sizeof(AtomicNode)));
        nodes[i]->data[0] = Word(i);
    }
    queue->Enqueue(nodes[0]);
    // The links must be in place before EnqueueAll, which is given just the two ends: nodes[1]
    // leads to nodes[2], and that to nodes[3].
    nodes[1]->Link(nodes[2]);
    nodes[2]->Link(nodes[3]);
    queue->EnqueueAll(nodes[1], nodes[3]);
    queue->Enqueue(nodes[4]);
    for (int i = 0; i < 5; ++i)
    {
        AtomicNode* out = queue->Dequeue();
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(i, Value(out->data[0]));
        // The block freed here is not nodes[i] but the dummy before it. The first round frees the
        // queue's initial dummy, which carries 0, and nodes[0] becomes the new dummy. The pointers
        // in nodes therefore say nothing about which block is still alive.
        TEVRA_FREE(kMemThread, out);
    }
    EXPECT_EQ(nullptr, queue->Dequeue());
    DestroyAtomicQueue(queue);
}

TEST(AtomicQueue, DestroyingAPairFreesQueuedNodes)
{
    RecordingAllocator recorder;
    const MemLabelId label = recorder.Label();
    AtomicQueue* a = CreateAtomicQueue(label);
    AtomicQueue* b = CreateAtomicQueue(label);
    for (int i = 0; i < 3; ++i)
    {
        a->Enqueue(static_cast<AtomicNode*>(TEVRA_MALLOC(label, sizeof(AtomicNode))));
        b->Enqueue(static_cast<AtomicNode*>(TEVRA_MALLOC(label, sizeof(AtomicNode))));
    }
    // Three nodes in each queue make six; the queues and their dummies come on top, so this is a
    // lower bound.
    ASSERT_GE(recorder.LiveBlocks(), 6u);
    DestroyAtomicQueuePair(a, b, label);
    // The queued nodes, the dummies and the queues themselves.
    EXPECT_EQ(0u, recorder.LiveBlocks());
    EXPECT_EQ(recorder.Allocations(), recorder.Frees());
}

// Eight producers take nodes from a shared pool stack (allocating when it runs dry) and enqueue
// numbered items; one consumer dequeues, checks each producer's order and returns the nodes to
// the pool: the way the job system moves groups.
TEST(AtomicQueueStress, EightProducersOneConsumerKeepPerProducerOrder)
{
    constexpr int kProducers = 8, kPerProducer = 5000;
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    AtomicStack* pool = CreateAtomicStack();
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                {
                    AtomicNode* node = pool->Pop();
                    if (node == nullptr)
                        node = static_cast<AtomicNode*>(TEVRA_MALLOC(kMemThread, sizeof(AtomicNode)));
                    // A recycled node still holds an earlier payload, so both slots are written
                    // before it is queued.
                    node->data[0] = Word(p);
                    node->data[1] = Word(i);
                    queue->Enqueue(node);
                }
            });
    }
    // next[p] is the item number due from producer p. If items 0 and 1 have arrived from producer
    // 3, next[3] is 2; receiving 3 instead clears ordered and leaves next[3] at 2.
    int next[kProducers] = {};
    int received = 0;
    bool ordered = true;
    while (received < kProducers * kPerProducer)
    {
        AtomicNode* node = queue->Dequeue();
        // Null means that nothing is available at the moment, not that the producers are done; the
        // loop ends on the number received.
        if (node == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        int p = static_cast<int>(Value(node->data[0]));
        int i = static_cast<int>(Value(node->data[1]));
        if (p < 0 || p >= kProducers || next[p] != i)
            ordered = false;
        else
            ++next[p];
        // Items out of order count as well, so a wrong order fails the checks below instead of
        // keeping the loop waiting.
        ++received;
        pool->Push(node);
    }
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(ordered);
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(kPerProducer, next[p]);
    EXPECT_TRUE(queue->IsEmpty());
    // The producers have been joined, so no Pop of theirs can still be looking at a node that is
    // freed here.
    while (AtomicNode* node = pool->Pop())
        TEVRA_FREE(kMemThread, node);
    DestroyAtomicQueue(queue);
    DestroyAtomicStack(pool);
}
} // namespace
