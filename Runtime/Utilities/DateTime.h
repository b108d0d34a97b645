#pragma once
// Wall-clock time as ticks: signed 64-bit counts of 100 nanoseconds since 0001-01-01 00:00:00.
#include <cstdint>

inline constexpr int64_t kTicksPerSecond = 10000000;
// The Unix epoch (1970-01-01 00:00:00) in ticks.
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

// The wall clock (gettimeofday) in ticks.
int64_t GetCurrentTicks();
// seconds x 10000000 + the epoch's ticks.
void SecondsSinceEpochToTicks(int64_t seconds, int64_t& ticks);
// (ticks - the epoch's ticks) / 10000000, truncated toward zero.
void TicksToSecondsSinceEpoch(int64_t ticks, int64_t& seconds);
// Stores 0; file system handlers clear a modification time this way before filling it.
void ClearTicks(int64_t& ticks);
