// The device's current and saved frame statistics.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"

namespace
{
// Nonzero values go into several counter groups and both times, so a group missed by the save, the
// reset or the restore shows up.
TEST(GfxDeviceStats, SaveResetRestoreBringsBackTheSavedFrame)
{
    MinimalGfxDevice device;
    // The reference stays on the device's current statistics, so every later read sees what the
    // reset and the restore did to them.
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.draws.drawCalls = 12;
    stats.draws.triangles = 3000;
    stats.state.setPassCalls = 4;
    stats.traffic.bufferUploadBytes = 1 << 20;
    stats.measuredTime = 0.5f;
    stats.renderThreadTime = 0.25f;
    device.SaveStats();

    device.ResetFrameStats();
    EXPECT_EQ(0u, stats.draws.drawCalls);
    EXPECT_EQ(0u, stats.state.setPassCalls);
    EXPECT_EQ(0u, stats.traffic.bufferUploadBytes);
    EXPECT_EQ(0.5f, stats.measuredTime) << "a reset clears the counters only";

    // The reset left the times alone, so they are zeroed by hand; otherwise the 0.5 and 0.25
    // expected below would prove nothing about the restore.
    stats.measuredTime = 0.0f;
    stats.renderThreadTime = 0.0f;
    device.RestoreStats();
    EXPECT_EQ(12u, stats.draws.drawCalls);
    EXPECT_EQ(3000u, stats.draws.triangles);
    EXPECT_EQ(4u, stats.state.setPassCalls);
    EXPECT_EQ(1u << 20, stats.traffic.bufferUploadBytes);
    EXPECT_EQ(0.5f, stats.measuredTime);
    EXPECT_EQ(0.25f, stats.renderThreadTime);
}

TEST(GfxDeviceStats, TheFixedBlockIsNeverClearedOrCopied)
{
    MinimalGfxDevice device;
    GfxDeviceStats& stats = device.GetFrameStats();
    // A block that belongs to no device supplies the default values, the 64 of which is needed
    // again in the last check.
    const GfxDeviceStats::FixedBlock fresh;
    EXPECT_EQ(64, fresh.limits[0]);
    EXPECT_EQ(4, fresh.limits[4]);
    EXPECT_EQ(0xC000u, fresh.budget);
    stats.fixed.limits[0] = 7;
    device.SaveStats();
    device.ResetFrameStats();
    EXPECT_EQ(7, stats.fixed.limits[0]);
    // 7 was current at the save and 9 is current at the restore, so each possible source has its
    // own number: 9 means untouched, 7 a copied save, 64 the default in the saved statistics.
    stats.fixed.limits[0] = 9;
    device.RestoreStats();
    EXPECT_EQ(9, stats.fixed.limits[0]) << "restoring leaves the current fixed block";
    EXPECT_EQ(64, device.GetSavedFrameStats().fixed.limits[0]) << "saving did not copy it";
}

TEST(GfxDeviceStats, MeasuredTimeAccumulatesBetweenBeginAndEnd)
{
    MinimalGfxDevice device;
    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().measuring);
    device.EndFrameStats();
    const float first = device.GetFrameStats().measuredTime;
    EXPECT_FALSE(device.GetFrameStats().measuring);
    // Zero is accepted because the begin and end calls may fall within one clock step.
    EXPECT_GE(first, 0.0f);
    device.BeginFrameStats();
    device.EndFrameStats();
    // The second interval is added to the first, so the total can stay equal but not drop.
    EXPECT_GE(device.GetFrameStats().measuredTime, first);
}

TEST(GfxDeviceStats, TheClientResetClearsOnlyWhatTheClientMeasures)
{
    GfxDeviceStats stats;
    stats.draws.drawCalls = 3;
    stats.state.renderTargetChanges = 2;
    stats.measuredTime = 1.0f;
    // The draw count must survive this reset, while the render target changes and the measured
    // time go back to zero.
    stats.ResetClientStats();
    EXPECT_EQ(3u, stats.draws.drawCalls);
    EXPECT_EQ(0u, stats.state.renderTargetChanges);
    EXPECT_EQ(0.0f, stats.measuredTime);
}
} // namespace
