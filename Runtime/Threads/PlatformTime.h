#pragma once
// The platform time base: a high-precision tick counter and the time since the process started,
// both from the monotonic clock, so wall-clock changes never move them.
#include <cstdint>

// Monotonic ticks; multiply by GetTicksToNanosecondsRatio() for nanoseconds.
uint64_t GetHighPrecisionTicks();
double GetTicksToNanosecondsRatio();
inline double TicksToNanoseconds(uint64_t ticks)
{
    return static_cast<double>(ticks) * GetTicksToNanosecondsRatio();
}
inline double TicksToSeconds(uint64_t ticks)
{
    return TicksToNanoseconds(ticks) * 1e-9;
}

// Seconds since the first call, which a static initialiser makes at program start.
double GetPlatformTimeSinceStart();
