/*
 * Checks the tick counter against the system's monotonic clock, and the time since start-up
 * against the age that the kernel records for this process. Sleeps give lower bounds only, because
 * a sleep may last longer than asked.
 */
#include <gtest/gtest.h>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Threads/Thread.h"

TEST(PlatformTime, TicksAreMonotonicNanoseconds)
{
    EXPECT_EQ(1.0, GetTicksToNanosecondsRatio());
    timespec before;
    // Read before the first tick, so the tick cannot be smaller; a gap under one second shows that
    // both count from the same origin.
    clock_gettime(CLOCK_MONOTONIC, &before);
    uint64_t first = GetHighPrecisionTicks();
    uint64_t previous = first;
    for (int i = 0; i < 10000; ++i)
    {
        uint64_t now = GetHighPrecisionTicks();
        ASSERT_GE(now, previous);
        previous = now;
    }
    uint64_t beforeNs = uint64_t(before.tv_sec) * 1000000000ull + uint64_t(before.tv_nsec);
    EXPECT_GE(first, beforeNs);
    EXPECT_LT(first - beforeNs, 1000000000ull);

    Thread::Sleep(0.01);
    uint64_t later = GetHighPrecisionTicks();
    EXPECT_GE(TicksToSeconds(later - first), 0.01);
    EXPECT_GE(TicksToNanoseconds(later - first), 1e7);
}

namespace
{
// Seconds since this process started, from the kernel's process record; negative when
// unavailable.
double ProcessAgeSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself contain spaces or a closing one, so
    // the search runs from the end.
    size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1.0;
    // Fields after the command name start at field 3; the start time is field 22.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    // Twenty reads, for fields 3 to 22, leave the start time in the variable.
    for (int i = 3; i <= 22 && fields >> field; ++i)
    {
    }
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = -1.0;
    uptimeFile >> uptime;
    if (uptime < 0.0 || field.empty())
        return -1.0;
    // The start time is in clock ticks since boot: 5000 ticks at 100 per second are 50 s, so an
    // uptime of 53 s gives an age of 3 s.
    return uptime - std::stod(field) / double(sysconf(_SC_CLK_TCK));
}
} // namespace

TEST(PlatformTime, TimeSinceStartCountsFromStartUp)
{
    double first = GetPlatformTimeSinceStart();
    EXPECT_GE(first, 0.0);
    // It counts from this process's start, not from the machine's boot.
    double age = ProcessAgeSeconds();
    if (age >= 0.0)
    {
        // The age is read after the first value, so half a second of slack is ample for the
        // coarser kernel figures.
        EXPECT_LE(first, age + 0.5);
    }

    Thread::Sleep(0.02);
    double second = GetPlatformTimeSinceStart();
    EXPECT_GE(second - first, 0.02);
    for (int i = 0; i < 1000; ++i)
    {
        double next = GetPlatformTimeSinceStart();
        ASSERT_GE(next, second);
        second = next;
    }
}
