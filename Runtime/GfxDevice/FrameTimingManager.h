#pragma once
// The timings of the last few presented frames, latched so that a reader gets a consistent copy
// while the presenting thread records new ones. The base keeps no timings (a device that cannot
// measure its frames); FrameTimingManagerBuffered keeps a ring of the last three.
//
//   manager.LatchLatestFrames();
//   for (uint32_t i = 0; i < manager.GetLatchedCount(); ++i) Use(manager.GetLatched(i));
#include <cstdint>

struct FrameTiming
{
    uint64_t presentTimestamp = 0;
    double cpuFrameTimeMs = 0.0;
    uint64_t frameCompleteTimestamp = 0;
    double gpuFrameTimeMs = 0.0;
    float heightScale = 0.0f;
    float widthScale = 0.0f;
    uint32_t syncInterval = 0;
};

class FrameTimingManager
{
public:
    static constexpr uint32_t kMaxFrames = 3;

    FrameTimingManager() = default;
    virtual ~FrameTimingManager() = default;
    FrameTimingManager(const FrameTimingManager&) = delete;
    FrameTimingManager& operator=(const FrameTimingManager&) = delete;

    virtual void LatchLatestFrames() {}
    virtual void LatchLatestFramesUpTo(uint32_t /*maxCount*/) {}
    virtual float GetDisplayRefreshRate() const { return 0.0f; }
    virtual uint64_t GetAuxiliaryTiming1() const { return 0; }
    virtual uint64_t GetAuxiliaryTiming2() const { return 0; }

    // How many latched records are valid, newest first.
    uint32_t GetLatchedCount() const { return m_LatchedCount; }
    const FrameTiming& GetLatched(uint32_t index) const { return m_Latched[index]; }

protected:
    FrameTiming m_Latched[kMaxFrames];
    uint32_t m_LatchedCount = 0;
};
