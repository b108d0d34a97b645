/*
 * Gives the time in seconds from an installed clock function or, with none, from the system's time
 * of day, which can be set back between two readings.
 */
#include "Classes/Devices/ShellInputClock.h"
#include <sys/time.h>

namespace
{
double TimeOfDay()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

ShellInputClockFunction g_Clock = nullptr;
} // namespace

double ShellInputNow()
{
    return g_Clock ? g_Clock() : TimeOfDay();
}

ShellInputClockFunction SetShellInputClock(ShellInputClockFunction clock)
{
    ShellInputClockFunction previous = g_Clock;
    g_Clock = clock;
    return previous;
}
