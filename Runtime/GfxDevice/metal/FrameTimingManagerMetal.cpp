/*
 * Keeps the latest frame's start and end and turns them, with the stored GPU seconds, into one
 * timing entry per fill.
 */
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"

void FrameTimingManagerMetal::SetFrameTimes(uint64_t start, uint64_t end)
{
    m_Start = start;
    m_End = end;
}

void FrameTimingManagerMetal::FillFrameTiming(FrameTiming& timing)
{
    if (m_FirstFrameTime == 0)
        m_FirstFrameTime = m_Start;
    timing.presentTimestamp = m_Start;
    timing.cpuFrameTimeMs = m_PreviousEnd != 0 && m_End >= m_PreviousEnd ? static_cast<double>(m_End - m_PreviousEnd) / 10000.0 : 0.0;
    timing.frameCompleteTimestamp = m_End;
    timing.gpuFrameTimeMs = (m_FrameGpuTime.load(std::memory_order_relaxed) + m_ComputeGpuTime.load(std::memory_order_relaxed)) * 1000.0;
    timing.widthScale = m_WidthScale;
    timing.heightScale = m_HeightScale;
    timing.syncInterval = m_SyncInterval;
    // Saved last because the CPU time above needs the earlier end: 166000 ticks between ends give
    // 16.6 ms.
    m_PreviousEnd = m_End;
}
