/*
 * Turns a CPU percentage and a processor count into a thread count, with the arithmetic kept apart
 * from the settings lookup that feeds it.
 */
#include "Runtime/GI/Enlighten/EnlightenWorkerThreads.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent)
{
    float share = float(cpuUsagePercent) / 100.0f;
    share = share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share;
    const int32_t processors = processorCount > 0 ? processorCount : 1;
    // The conversion truncates: 25 percent of 6 processors is 1.5 and ends as 1, 50 percent gives
    // 3.
    int32_t count = int32_t(share * float(processors));
    count = count < processors ? count : processors;
    return count < 2 ? 1 : count;
}

int32_t GetEnlightenWorkerThreadCount(int32_t processorCount)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const int32_t usage =
        settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage : 0;
    return ComputeEnlightenWorkerThreadCount(processorCount, usage);
}
