#pragma once
// Frame timing kept in a ring of the last three presented frames. The presenting thread records
// each frame (RecordFrame); readers latch a copy, newest first. A subclass measures the frame in
// FillFrameTiming.
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/Threads/Mutex.h"

class FrameTimingManagerBuffered : public FrameTimingManager
{
public:
    void LatchLatestFrames() override { LatchLatestFramesUpTo(kMaxFrames); }
    // The latched records become the ring's frames from the newest; the count is at most
    // maxCount and the number of frames recorded.
    void LatchLatestFramesUpTo(uint32_t maxCount) override;

    // Called as a frame is presented, on the presenting thread.
    void RecordFrame();

protected:
    // Writes the presented frame's measurements into timing.
    virtual void FillFrameTiming(FrameTiming& timing) = 0;

private:
    Mutex m_Mutex;
    FrameTiming m_Ring[kMaxFrames];
    // The slot of the newest frame; it steps backwards, so the ring read forwards from it runs
    // from the newest frame to the oldest.
    uint32_t m_Index = 0;
    uint32_t m_RecordedCount = 0;
};
