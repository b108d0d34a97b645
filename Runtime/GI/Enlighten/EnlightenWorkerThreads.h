#pragma once
// How many "EnlightenWorker" threads the GI kit gets: the graphics tier's share of the CPU for
// real-time GI ("realtimeGICPUUsage", a percentage) of the processors, at least 1, and 1 when the
// share comes to fewer than 2.
#include <cstdint>

int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent);
// The same with the active tier's share (0 without graphics settings).
int32_t GetEnlightenWorkerThreadCount(int32_t processorCount);
