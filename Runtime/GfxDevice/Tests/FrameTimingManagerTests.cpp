// Frame timings recorded by the presenting thread and latched by readers, newest first.
#include <gtest/gtest.h>
#include <thread>
#include "Runtime/GfxDevice/FrameTimingManagerBuffered.h"

namespace
{
// Stamps each recorded frame with its number.
class CountingFrameTiming : public FrameTimingManagerBuffered
{
public:
    // Incremented without a lock or atomic, so one thread alone may record; readers look at the
    // latched copies instead.
    uint64_t frames = 0;

protected:
    void FillFrameTiming(FrameTiming& timing) override
    {
        ++frames;
        // Both fields carry the same number, so a copy mixing two frames would show up as a
        // mismatch. The count is raised first, so the first frame is 1, not 0.
        timing.presentTimestamp = frames;
        timing.cpuFrameTimeMs = double(frames);
    }
};

TEST(FrameTimingManager, TheBaseLatchesNothing)
{
    FrameTimingManager manager;
    manager.LatchLatestFrames();
    manager.LatchLatestFramesUpTo(3);
    EXPECT_EQ(0u, manager.GetLatchedCount());
    EXPECT_EQ(0.0f, manager.GetDisplayRefreshRate());
    EXPECT_EQ(0u, manager.GetAuxiliaryTiming1());
    EXPECT_EQ(0u, manager.GetAuxiliaryTiming2());
}

TEST(FrameTimingManager, LatchesTheNewestFramesFirst)
{
    CountingFrameTiming manager;
    manager.RecordFrame();
    manager.LatchLatestFrames();
    ASSERT_EQ(1u, manager.GetLatchedCount());
    EXPECT_EQ(1u, manager.GetLatched(0).presentTimestamp);

    // Records frames 2, 3 and 4 after frame 1, one more in total than the ring holds.
    for (int i = 0; i < 3; ++i)
        manager.RecordFrame();
    manager.LatchLatestFramesUpTo(2);
    ASSERT_EQ(2u, manager.GetLatchedCount());
    EXPECT_EQ(4u, manager.GetLatched(0).presentTimestamp);
    EXPECT_EQ(3u, manager.GetLatched(1).presentTimestamp);

    manager.LatchLatestFrames();
    ASSERT_EQ(3u, manager.GetLatchedCount()) << "the ring holds three frames";
    EXPECT_EQ(2u, manager.GetLatched(2).presentTimestamp) << "frame 1 was overwritten";

    // A limit of zero resets the count but leaves entry 0 readable, still holding frame 4.
    manager.LatchLatestFramesUpTo(0);
    EXPECT_EQ(0u, manager.GetLatchedCount());
    EXPECT_EQ(4u, manager.GetLatched(0).presentTimestamp) << "the copies stay";
}

TEST(FrameTimingManager, LatchedCopiesAreConsistentWhileFramesAreRecorded)
{
    CountingFrameTiming manager;
    std::thread presenter(
        [&manager]
        {
            for (int i = 0; i < 20000; ++i)
                manager.RecordFrame();
        });
    for (int i = 0; i < 2000; ++i)
    {
        manager.LatchLatestFrames();
        const uint32_t count = manager.GetLatchedCount();
        // Compares neighbouring pairs, so a latch that found no frame or just one, as can happen
        // before the presenter gets going, checks nothing.
        for (uint32_t k = 1; k < count; ++k)
        {
            const FrameTiming& newer = manager.GetLatched(k - 1);
            const FrameTiming& older = manager.GetLatched(k);
            ASSERT_EQ(newer.presentTimestamp, older.presentTimestamp + 1) << "consecutive frames, newest first";
            ASSERT_EQ(double(newer.presentTimestamp), newer.cpuFrameTimeMs) << "no torn record";
        }
    }
    // The thread uses manager by reference and must finish before it is destroyed; destroying a
    // joinable std::thread would also end the process.
    presenter.join();
}
} // namespace
