/*
 * Keeps the process-wide frame-time record and the shell's callback, and joins them at present
 * time. The device's counts enter the record first and the statistics are copied from it, so the
 * shell sees the counts of this present.
 */
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"

namespace
{
ShellPresentFunction s_ShellPresent = nullptr;
FrameTimeRecord s_FrameTimeRecord = {};
} // namespace

FrameTimeRecord& GetFrameTimeRecord()
{
    return s_FrameTimeRecord;
}

void SetShellPresentCallback(ShellPresentFunction callback)
{
    s_ShellPresent = callback;
}

ShellPresentFunction GetShellPresentCallback()
{
    return s_ShellPresent;
}

void CopyFrameTimeRecord(const FrameTimeRecord& record, TevraFrameStats& stats)
{
    stats.frameCount = record.frameCount;
    stats.presentCount = record.presentCount;
    stats.frameStartTime = record.frameStartTime;
    stats.previousFrameStartTime = record.previousFrameStartTime;
    stats.previousFrameEndTime = record.previousFrameEndTime;
    stats.firstFrameTime = record.firstFrameTime;
    stats.previousCpuFrameTime = record.previousCpuFrameTime;
    stats.syncInterval = record.syncInterval;
}

void PresentWithStats(uint64_t deviceFrameCount, uint64_t devicePresentCount)
{
    s_FrameTimeRecord.frameCount = deviceFrameCount;
    s_FrameTimeRecord.presentCount = devicePresentCount;
    // The counts are already stored, so the record stays current without a callback.
    if (s_ShellPresent == nullptr)
        return;
    // Zeroed because the copy leaves the draw and upload counters alone. It lives on the stack, so
    // the pointer is good only during the callback.
    TevraFrameStats stats = {};
    CopyFrameTimeRecord(s_FrameTimeRecord, stats);
    s_ShellPresent(&stats);
}
