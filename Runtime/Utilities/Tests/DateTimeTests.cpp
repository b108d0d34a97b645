/*
 * Checks tick conversions, the current time, random seed bytes and the time since startup. Clock
 * values can't be predicted, so those tests bracket a reading between two others or check its
 * range and order.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/RandomSeedBytes.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

TEST(DateTime, TicksConversions)
{
    int64_t ticks = 123;
    SecondsSinceEpochToTicks(0, ticks);
    EXPECT_EQ(621355968000000000LL, ticks);
    // One second is 10,000,000 ticks, added to the tick count of the Unix epoch.
    SecondsSinceEpochToTicks(1, ticks);
    EXPECT_EQ(621355968010000000LL, ticks);

    // The extremes are the first second of year 1, which lands on tick 0, and the last second of
    // year 9999.
    for (int64_t seconds : {0LL, 1LL, -1LL, 1700000000LL, -62135596800LL, 253402300799LL})
    {
        SecondsSinceEpochToTicks(seconds, ticks);
        int64_t back = 0;
        TicksToSecondsSinceEpoch(ticks, back);
        EXPECT_EQ(seconds, back);
    }
    int64_t seconds = 0;
    // 19,999,999 ticks are 1.9999999 seconds, one tick short of 2.
    TicksToSecondsSinceEpoch(621355968000000000LL + 19999999, seconds);
    EXPECT_EQ(1, seconds); // truncated
    ClearTicks(ticks);
    EXPECT_EQ(0, ticks);
}

TEST(DateTime, CurrentTicksFollowTheWallClock)
{
    // The precise wall clock: time() reads the coarse one, which can lag a second boundary the
    // precise clock has already crossed.
    auto wallSeconds = []
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<int64_t>(now.tv_sec);
    };
    const int64_t before = wallSeconds();
    int64_t seconds = 0;
    TicksToSecondsSinceEpoch(GetCurrentTicks(), seconds);
    const int64_t after = wallSeconds();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
}

TEST(RandomSeedBytes, FillsTheWholeBuffer)
{
    uint8_t a[64];
    uint8_t b[64];
    memset(a, 0, sizeof(a));
    memset(b, 0, sizeof(b));
    ASSERT_TRUE(GetRandomSeedBytes(a, sizeof(a)));
    ASSERT_TRUE(GetRandomSeedBytes(b, sizeof(b)));
    // Two independent 64-byte fills agree with a chance of 1 in 2^512, so equal buffers mean they
    // were not filled.
    EXPECT_NE(0, memcmp(a, b, sizeof(a)));
    EXPECT_TRUE(GetRandomSeedBytes(a, 0));
    EXPECT_FALSE(GetRandomSeedBytes(nullptr, 16));
}

TEST(TimeSinceStartup, IsSmallAndIncreasing)
{
    const double first = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 3600.0);
    const double second = GetTimeSinceStartup();
    EXPECT_GE(second, first);
}
