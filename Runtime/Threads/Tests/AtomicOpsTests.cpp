/*
 * Checks the atomic helpers on one thread, where returned values and the memory left behind can be
 * compared exactly, and then from four threads at once, where totals and an invariant between two
 * halves show lost or torn updates. The threaded tests share their variables through the lambda's
 * reference capture, and the final figures are read after RunConcurrently has returned.
 */
#include <gtest/gtest.h>
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

using namespace threadtests;

TEST(AtomicOps, ArithmeticReturnsNewOrPreviousValue)
{
    int32_t i32 = 10;
    EXPECT_EQ(15, AtomicAdd(&i32, 5));
    EXPECT_EQ(12, AtomicSub(&i32, 3));
    EXPECT_EQ(13, AtomicIncrement(&i32));
    EXPECT_EQ(12, AtomicDecrement(&i32));
    // Unlike the calls above, this returns the value from before the addition: 12 comes back while
    // memory moves on to 13.
    EXPECT_EQ(12, AtomicFetchAdd(&i32, 1));
    EXPECT_EQ(13, i32);

    // The value lies above 32 bits, so an increment done on the low half alone would show up here.
    int64_t i64 = int64_t(1) << 40;
    EXPECT_EQ((int64_t(1) << 40) + 1, AtomicIncrement(&i64));
    uint32_t u32 = 0;
    // Unsigned arithmetic wraps: 0 minus 1 gives the largest 32-bit value.
    EXPECT_EQ(0xFFFFFFFFu, AtomicDecrement(&u32));

    uint32_t bits = 0b1010;
    EXPECT_EQ(0b1010u, AtomicFetchOr(&bits, 0b0101u));
    EXPECT_EQ(0b1111u, AtomicFetchAnd(&bits, 0b0110u));
    EXPECT_EQ(0b0110u, bits);
}

TEST(AtomicOps, ExchangeAndCompareExchange)
{
    int64_t word = 4;
    EXPECT_EQ(4, AtomicExchange(&word, 9));
    int64_t expected = 4;
    EXPECT_FALSE(AtomicCompareExchange(&word, &expected, 11));
    EXPECT_EQ(9, expected); // the value found
    EXPECT_EQ(9, word);
    // The failed call has put 9 into expected, so the same call now matches without reloading.
    EXPECT_TRUE(AtomicCompareExchange(&word, &expected, 11));
    EXPECT_EQ(11, word);

    int a = 0, b = 0;
    int* pointer = &a;
    EXPECT_EQ(&a, AtomicExchange(&pointer, &b));
    EXPECT_EQ(&b, AtomicLoad(&pointer));
    AtomicStore(&pointer, &a);
    EXPECT_EQ(&a, AtomicLoadRelaxed(&pointer));
}

TEST(AtomicOps, CompareExchange128ChangesBothHalvesOrNeither)
{
    AtomicWord2 word{1, 2};
    // Only hi differs from the stored pair, so a comparison that looked at lo alone would wrongly
    // succeed.
    AtomicWord2 expected{1, 3};
    EXPECT_FALSE(AtomicCompareExchange128(&word, &expected, AtomicWord2{5, 6}));
    EXPECT_EQ((AtomicWord2{1, 2}), expected);
    EXPECT_EQ((AtomicWord2{1, 2}), AtomicLoad128(&word));
    EXPECT_TRUE(AtomicCompareExchange128(&word, &expected, AtomicWord2{5, 6}));
    EXPECT_EQ((AtomicWord2{5, 6}), AtomicLoad128(&word));
    EXPECT_EQ((AtomicWord2{5, 6}), AtomicExchange128(&word, AtomicWord2{~0ull, 0}));
    EXPECT_EQ((AtomicWord2{~0ull, 0}), AtomicLoad128(&word));
}

TEST(AtomicOps, Counters128StayConsistentUnderContention)
{
    // Writers advance lo by 1 and hi by 3 in one step; nobody may ever see them out of step.
    AtomicWord2 word{0, 0};
    int64_t counter = 0;
    std::atomic<int> torn{0};
    const int kThreads = 4;
    const int kIterations = 20000;
    RunConcurrently(
        kThreads,
        [&](int index)
        {
            for (int i = 0; i < kIterations; ++i)
            {
                AtomicWord2 current = AtomicLoad128(&word);
                if (current.hi != current.lo * 3)
                    torn.fetch_add(1);
                // A failed exchange refreshes current, and the new pair is computed again from it
                // on the next try: {7, 21} becomes {8, 24}.
                while (!AtomicCompareExchange128(&word, &current, AtomicWord2{current.lo + 1, current.hi + 3}))
                {
                    if (current.hi != current.lo * 3)
                        torn.fetch_add(1);
                }
                if (index == 0)
                    AtomicIncrement(&counter);
            }
        });
    AtomicWord2 last = AtomicLoad128(&word);
    // Four threads with 20000 rounds give lo = 80000 and hi = 240000; a lost update would leave
    // both lower.
    EXPECT_EQ(uint64_t(kThreads) * kIterations, last.lo);
    EXPECT_EQ(uint64_t(kThreads) * kIterations * 3, last.hi);
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ(kIterations, counter);
}

TEST(AtomicOps, AddIsAtomicUnderContention)
{
    int32_t small = 0;
    int64_t large = 0;
    const int kThreads = 4;
    const int kIterations = 50000;
    RunConcurrently(kThreads,
                    [&](int)
                    {
                        for (int i = 0; i < kIterations; ++i)
                        {
                            AtomicAdd(&small, 2);
                            AtomicIncrement(&large);
                        }
                    });
    EXPECT_EQ(2 * kThreads * kIterations, small);
    EXPECT_EQ(int64_t(kThreads) * kIterations, large);
}
