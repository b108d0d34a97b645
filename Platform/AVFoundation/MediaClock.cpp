/*
 * Gives the media layer one replaceable time source, held in two atomics that the whole process
 * shares.
 */
#include "Platform/AVFoundation/MediaClock.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<MediaClockFunction> s_Clock{nullptr};
std::atomic<void*> s_UserData{nullptr};
}

double MediaClockNow()
{
    if (MediaClockFunction clock = s_Clock.load(std::memory_order_acquire))
        return clock(s_UserData.load(std::memory_order_acquire));
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

void SetMediaClock(MediaClockFunction clock, void* userData)
{
    // Stored before the function, so a thread that picks up the new function also sees its data.
    s_UserData.store(userData, std::memory_order_release);
    s_Clock.store(clock, std::memory_order_release);
}
