#pragma once
// Frame timing of the Metal device: the present records each frame's CPU start and end (100 ns
// ticks since 1970), completion handlers record the GPU time of the frame's command buffer and of
// the compute command buffer (seconds), and each recorded entry gets the CPU frame time (from the
// previous frame's end) and the GPU time in milliseconds.
#include <atomic>
#include <cstdint>
#include "Runtime/GfxDevice/FrameTimingManagerBuffered.h"

class FrameTimingManagerMetal : public FrameTimingManagerBuffered
{
public:
    // The frame's CPU times; the end becomes the next frame's reference once recorded.
    void SetFrameTimes(uint64_t start, uint64_t end);
    // From completion handlers on Metal's thread.
    void SetFrameGpuTime(double seconds) { m_FrameGpuTime.store(seconds, std::memory_order_relaxed); }
    void SetComputeGpuTime(double seconds) { m_ComputeGpuTime.store(seconds, std::memory_order_relaxed); }
    // The surface scale and sync interval each later entry carries (the device's frame timing
    // info); the thread that records frames sets them.
    void SetFrameScaleAndSync(float widthScale, float heightScale, uint32_t syncInterval)
    {
        m_WidthScale = widthScale;
        m_HeightScale = heightScale;
        m_SyncInterval = syncInterval;
    }
    // The refresh rate of display 0: 60 without a record of it.
    float GetDisplayRefreshRate() const override { return 60.0f; }
    uint64_t GetFirstFrameTime() const { return m_FirstFrameTime; }

protected:
    void FillFrameTiming(FrameTiming& timing) override;

private:
    uint64_t m_FirstFrameTime = 0;
    uint64_t m_PreviousEnd = 0;
    uint64_t m_Start = 0;
    uint64_t m_End = 0;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    uint32_t m_SyncInterval = 0;
    std::atomic<double> m_FrameGpuTime{0.0};
    std::atomic<double> m_ComputeGpuTime{0.0};
};
