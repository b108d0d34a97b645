/*
 * Recording and latching take the same mutex, so a latch never copies a half-written frame.
 */
#include "Runtime/GfxDevice/FrameTimingManagerBuffered.h"
#include <algorithm>

void FrameTimingManagerBuffered::RecordFrame()
{
    Mutex::AutoLock lock(m_Mutex);
    // From slot 0 the newest frame moves to 2, then 1, then 0, overwriting the oldest.
    m_Index = m_Index == 0 ? kMaxFrames - 1 : m_Index - 1;
    FillFrameTiming(m_Ring[m_Index]);
    m_RecordedCount = std::min(m_RecordedCount + 1, kMaxFrames);
}

void FrameTimingManagerBuffered::LatchLatestFramesUpTo(uint32_t maxCount)
{
    Mutex::AutoLock lock(m_Mutex);
    for (uint32_t i = 0; i < kMaxFrames; ++i)
        m_Latched[i] = m_Ring[(m_Index + i) % kMaxFrames];
    m_LatchedCount = std::min(m_RecordedCount, maxCount);
}
