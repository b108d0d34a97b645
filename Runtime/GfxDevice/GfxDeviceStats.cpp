/*
 * Clears counter groups by assigning freshly built ones, and times work in begin and end pairs.
 * Both ends read the one start time, so a pair must finish before the next begins.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Threads/PlatformTime.h"

void GfxDeviceStats::Reset()
{
    draws = DrawCounters();
    state = StateCounters();
    traffic = TrafficCounters();
}

void GfxDeviceStats::ResetClientStats()
{
    state = StateCounters();
    measuredTime = 0.0f;
}

void GfxDeviceStats::BeginMeasure()
{
    measuring = true;
    startTime = GetPlatformTimeSinceStart();
}

void GfxDeviceStats::EndMeasure()
{
    measuring = false;
    measuredTime = static_cast<float>(measuredTime + (GetPlatformTimeSinceStart() - startTime));
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& from)
{
    draws = from.draws;
    traffic = from.traffic;
    renderThreadTime = from.renderThreadTime;
    state = from.state;
    measuredTime = from.measuredTime;
}

void GfxDeviceStats::EndRenderThreadMeasure(double idleSeconds)
{
    measuring = false;
    // With 16 ms since the start and 4 ms idle, 12 ms is added.
    renderThreadTime = static_cast<float>(renderThreadTime + (GetPlatformTimeSinceStart() - startTime) - idleSeconds);
}
