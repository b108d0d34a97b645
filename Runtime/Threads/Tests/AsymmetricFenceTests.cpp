#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "Runtime/Threads/AsymmetricFence.h"
#include "Runtime/Threads/SpinWait.h"

// Store buffering: two threads each store their own flag and then load the other's. Without
// fences both loads can miss both stores, which still wait in the processors' write buffers.
// With the light fence on one side and the heavy fence on the other, at least one of the two
// loads sees the other thread's store, round after round.
namespace
{
// The store, the fence and the load of one side, kept close together even where the test is
// built without inlining (the builtins are always inline).
__attribute__((always_inline)) inline int StoreFenceLoad(int* own, const int* other, int value, bool light)
{
    __atomic_store_n(own, value, __ATOMIC_RELAXED);
    if (light)
        AsymmetricLightFence();
    else
        AsymmetricHeavyFence();
    return __atomic_load_n(other, __ATOMIC_RELAXED);
}
} // namespace

TEST(AsymmetricFenceTest, AStoreIsSeenBySomeSideEveryRound)
{
    constexpr int kRounds = 20000;
    int go = 0;
    int done = 0;
    int frequentFlag = 0;
    int rareFlag = 0;
    std::vector<int> frequentSaw(kRounds + 1);
    std::vector<int> rareSaw(kRounds + 1);
    // Both sides start a round when they see its number, so that their stores and loads overlap.
    const auto side = [&](bool frequent)
    {
        int* own = frequent ? &frequentFlag : &rareFlag;
        const int* other = frequent ? &rareFlag : &frequentFlag;
        std::vector<int>& saw = frequent ? frequentSaw : rareSaw;
        for (int round = 1; round <= kRounds; ++round)
        {
            // Backing off to the scheduler now and then: with fewer cores than the test's three
            // threads, a pure spin holds the core the thread it waits for needs.
            SpinWait wait;
            while (__atomic_load_n(&go, __ATOMIC_ACQUIRE) != round)
                wait.Spin();
            saw[round] = StoreFenceLoad(own, other, round, frequent);
            __atomic_fetch_add(&done, 1, __ATOMIC_ACQ_REL);
        }
    };
    std::thread frequent(side, true);
    std::thread rare(side, false);
    for (int round = 1; round <= kRounds; ++round)
    {
        __atomic_store_n(&go, round, __ATOMIC_RELEASE);
        SpinWait wait;
        while (__atomic_load_n(&done, __ATOMIC_ACQUIRE) != 2 * round)
            wait.Spin();
    }
    frequent.join();
    rare.join();
    int bothMissed = 0;
    for (int round = 1; round <= kRounds; ++round)
        if (frequentSaw[round] < round && rareSaw[round] < round)
            ++bothMissed;
    EXPECT_EQ(0, bothMissed);
}
