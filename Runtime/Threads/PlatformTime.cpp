#include "Runtime/Threads/PlatformTime.h"
#include <bit>
#include <ctime>

namespace
{
// The monotonic clock counts nanoseconds, so one tick is one nanosecond.
constexpr double kTicksToNanoseconds = 1.0;

// Bit pattern of the first reading; all ones (a NaN no clock produces) until it is taken.
constexpr uint64_t kNoStartTime = ~uint64_t(0);
uint64_t s_StartTimeBits = kNoStartTime;

double ReadMonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace

uint64_t GetHighPrecisionTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

double GetTicksToNanosecondsRatio()
{
    return kTicksToNanoseconds;
}

double GetPlatformTimeSinceStart()
{
    double now = ReadMonotonicSeconds();
    uint64_t startBits = __atomic_load_n(&s_StartTimeBits, __ATOMIC_ACQUIRE);
    if (startBits == kNoStartTime)
    {
        // The first reading is stored once; a thread that loses the race uses the winner's.
        uint64_t mine = std::bit_cast<uint64_t>(now);
        if (__atomic_compare_exchange_n(&s_StartTimeBits, &startBits, mine, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            startBits = mine;
    }
    double elapsed = now - std::bit_cast<double>(startBits);
    return elapsed > 0.0 ? elapsed : 0.0;
}

namespace
{
// Time counts from start-up, not from the first caller.
[[maybe_unused]] const double s_StartUpReading = GetPlatformTimeSinceStart();
} // namespace
