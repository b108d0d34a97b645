/*
 * Checks the stack's order for single nodes and whole chains on one thread, then lets eight
 * threads fight over it. The nodes are owned by the tests, as locals or in a vector, and the stack
 * merely links them, so they have to outlive the threads that use them. In the threaded tests a
 * node's data slot holds its index, which leads from a popped pointer to the counter kept for that
 * node. The counters are judged after the threads have been joined.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Threads/AtomicStack.h"

namespace
{
// Gives each test a fresh stack. The tests that push nodes empty it again before they return,
// since their nodes are locals that are gone by the time this destructor runs.
struct StackFixture : ::testing::Test
{
    AtomicStack* stack = CreateAtomicStack();
    ~StackFixture() override { DestroyAtomicStack(stack); }
};

TEST_F(StackFixture, PopOnEmptyStackReturnsNull)
{
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(nullptr, stack->Pop());
    EXPECT_EQ(nullptr, stack->PopAll());
}

TEST_F(StackFixture, PopAllReturnsNewestFirst)
{
    AtomicNode nodes[3] = {};
    for (AtomicNode& n : nodes)
        stack->Push(&n);
    AtomicNode* chain = stack->PopAll();
    EXPECT_TRUE(stack->IsEmpty());
    ASSERT_EQ(&nodes[2], chain);
    ASSERT_EQ(&nodes[1], chain->Next());
    ASSERT_EQ(&nodes[0], chain->Next()->Next());
    EXPECT_EQ(nullptr, chain->Next()->Next()->Next());
}

TEST_F(StackFixture, PushAllPutsChainOnTopInOrder)
{
    AtomicNode bottom = {}, a = {}, b = {};
    stack->Push(&bottom);
    // A chain is linked from top to bottom before it is pushed: a will be popped first, then b,
    // then the node that was there already.
    a.Link(&b);
    stack->PushAll(&a, &b);
    EXPECT_EQ(&a, stack->Pop());
    EXPECT_EQ(&b, stack->Pop());
    EXPECT_EQ(&bottom, stack->Pop());
    EXPECT_EQ(nullptr, stack->Pop());
}

TEST_F(StackFixture, PushAllIfEmptyInstallsAWholeChainOnlyOnAnEmptyStack)
{
    AtomicNode a = {}, b = {}, c = {}, other = {};
    a.Link(&b);
    b.Link(&c);
    // Only the head is passed; the links made above bring b and c along.
    ASSERT_TRUE(stack->PushAllIfEmpty(&a));
    stack->Push(&other);
    AtomicNode d = {};
    // The refusal must leave the stack as it was: other, a, b and c still come off in order below,
    // and d is free to be used again.
    EXPECT_FALSE(stack->PushAllIfEmpty(&d));
    EXPECT_EQ(&other, stack->Pop());
    EXPECT_EQ(&a, stack->Pop());
    EXPECT_EQ(&b, stack->Pop());
    EXPECT_EQ(&c, stack->Pop());
    EXPECT_EQ(nullptr, stack->Pop());
    // Emptied again, it takes a chain again.
    EXPECT_TRUE(stack->PushAllIfEmpty(&d));
    EXPECT_EQ(&d, stack->Pop());
    EXPECT_TRUE(stack->IsEmpty());
}

TEST_F(StackFixture, HeadHasItsOwnCacheLine)
{
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(stack) % 64);
}

// Eight threads take nodes (one with Pop, or the whole chain with PopAll) and push them back (one
// by one, or the chain with PushAll) from a small pool as fast as they can. A node held by two
// threads at once (a stale head reinstalled) or a node lost shows up in the ownership marks.
void RunOwnershipStress(bool wholeChains)
{
    constexpr int kThreads = 8;
    constexpr int kNodes = 4; // few nodes: the same node returns to the top often
    constexpr int kRounds = 20000;
    AtomicStack* stack = CreateAtomicStack();
    AtomicNode nodes[kNodes] = {};
    // Counts the threads that hold node i at this moment. It may be 0 or 1; a taker that finds it
    // above 0 has met a second holder.
    std::atomic<int> owners[kNodes];
    for (int i = 0; i < kNodes; ++i)
    {
        owners[i] = 0;
        nodes[i].data[0] = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        stack->Push(&nodes[i]);
    }
    std::atomic<int> doubleOwned{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int r = 0; r < kRounds; ++r)
                {
                    // Four slots are enough even for PopAll, as only four nodes exist.
                    AtomicNode* taken[kNodes];
                    int count = 0;
                    // With eight threads and four nodes a Pop may well find nothing; count is then
                    // 0 and the round does nothing more.
                    if (!wholeChains)
                        count = (taken[0] = stack->Pop()) != nullptr ? 1 : 0;
                    else
                    {
                        // The whole chain is copied out before any node goes back. Once pushed, a
                        // node may be taken and relinked by another thread, so its Next could no
                        // longer be trusted.
                        for (AtomicNode* n = stack->PopAll(); n != nullptr; n = n->Next())
                            taken[count++] = n;
                    }
                    for (int i = 0; i < count; ++i)
                    {
                        int index = static_cast<int>(reinterpret_cast<intptr_t>(taken[i]->data[0]));
                        if (owners[index].fetch_add(1) != 0)
                            doubleOwned.fetch_add(1);
                    }
                    // The marks are taken down before the nodes go back. In the other order the
                    // next taker could find a mark still at 1 and report a double owner that never
                    // existed.
                    for (int i = 0; i < count; ++i)
                        owners[static_cast<int>(reinterpret_cast<intptr_t>(taken[i]->data[0]))].fetch_sub(1);
                    if (wholeChains && count != 0)
                    {
                        // Joins count - 1 pairs: three nodes need the links 0 to 1 and 1 to 2. For
                        // a single node the loop does nothing, and the same node is passed as
                        // first and last.
                        for (int i = 0; i + 1 < count; ++i)
                            taken[i]->Link(taken[i + 1]);
                        stack->PushAll(taken[0], taken[count - 1]);
                    }
                    else
                    {
                        for (int i = 0; i < count; ++i)
                            stack->Push(taken[i]);
                    }
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, doubleOwned.load());
    int count = 0;
    bool seen[kNodes] = {};
    // With the threads gone, the remaining chain must hold the four nodes once: seen catches a
    // repeated node, the count a lost one.
    for (AtomicNode* n = stack->PopAll(); n != nullptr; n = n->Next())
    {
        ++count;
        int index = static_cast<int>(reinterpret_cast<intptr_t>(n->data[0]));
        // Checked before the index is used on seen, so a damaged payload cannot reach outside the
        // array.
        ASSERT_TRUE(index >= 0 && index < kNodes);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
    }
    EXPECT_EQ(kNodes, count);
    DestroyAtomicStack(stack);
}

TEST(AtomicStackStress, EightThreadsNeverShareOrLoseANode)
{
    RunOwnershipStress(false);
}

TEST(AtomicStackStress, EightThreadsTakingWholeChainsNeverShareOrLoseANode)
{
    RunOwnershipStress(true);
}

// Four producers push distinct nodes while four consumers pop them: every node arrives once.
TEST(AtomicStackStress, ProducersAndConsumersDeliverEveryNodeOnce)
{
    constexpr int kProducers = 4, kConsumers = 4, kPerProducer = 5000;
    constexpr int kTotal = kProducers * kPerProducer;
    AtomicStack* stack = CreateAtomicStack();
    std::vector<AtomicNode> nodes(kTotal);
    // Sized once on construction, because atomics can be neither copied nor moved; the counters
    // start at 0.
    std::vector<std::atomic<int>> received(kTotal);
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                {
                    // Gives each producer its own range, so no two write the same node: item 7 of
                    // producer 2 is node 2 * 5000 + 7 = 10007.
                    int index = p * kPerProducer + i;
                    nodes[index].data[0] = reinterpret_cast<void*>(static_cast<intptr_t>(index));
                    stack->Push(&nodes[index]);
                }
            });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back(
            [&]
            {
                // An empty stack does not end a consumer, since producers may still be pushing;
                // the shared total does.
                while (consumed.load() < kTotal)
                {
                    if (AtomicNode* node = stack->Pop())
                    {
                        received[reinterpret_cast<intptr_t>(node->data[0])].fetch_add(1);
                        // A node delivered twice would raise this total too and could end the
                        // loops early; the check per node below would then show it.
                        consumed.fetch_add(1);
                    }
                    else
                        std::this_thread::yield();
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(1, received[i].load()) << "node " << i;
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}
} // namespace
