/*
 * Converts between Unix time and ticks by scaling seconds and shifting by the epoch offset, with
 * no state kept between calls.
 */
#include "Runtime/Utilities/DateTime.h"
#include <sys/time.h>

// Conversions wrap on out-of-range input instead of overflowing: the arithmetic runs unsigned.
int64_t GetCurrentTicks()
{
    timeval now;
    gettimeofday(&now, nullptr);
    // One microsecond is 10 ticks: tv_sec 1 with tv_usec 5 adds 10000050 to the epoch's ticks.
    const uint64_t ticks = static_cast<uint64_t>(now.tv_sec) * static_cast<uint64_t>(kTicksPerSecond) +
                           static_cast<uint64_t>(now.tv_usec) * 10u + static_cast<uint64_t>(kUnixEpochTicks);
    return static_cast<int64_t>(ticks);
}

void SecondsSinceEpochToTicks(int64_t seconds, int64_t& ticks)
{
    ticks = static_cast<int64_t>(static_cast<uint64_t>(seconds) * static_cast<uint64_t>(kTicksPerSecond) +
                                 static_cast<uint64_t>(kUnixEpochTicks));
}

void TicksToSecondsSinceEpoch(int64_t ticks, int64_t& seconds)
{
    const int64_t sinceEpoch =
        static_cast<int64_t>(static_cast<uint64_t>(ticks) - static_cast<uint64_t>(kUnixEpochTicks));
    // Signed division: one tick before the epoch gives -1 / 10000000 = 0, not -1.
    seconds = sinceEpoch / kTicksPerSecond;
}

void ClearTicks(int64_t& ticks)
{
    ticks = 0;
}
