#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"

namespace
{
ShellPresentFunction s_ShellPresent = nullptr;
} // namespace

void SetShellPresentCallback(ShellPresentFunction callback)
{
    s_ShellPresent = callback;
}

ShellPresentFunction GetShellPresentCallback()
{
    return s_ShellPresent;
}

void PresentWithStats(uint64_t deviceFrameCount, uint64_t devicePresentCount)
{
    if (s_ShellPresent == nullptr)
        return;
    TevraFrameStats stats = {};
    stats.deviceFrameCount = deviceFrameCount;
    stats.devicePresentCount = devicePresentCount;
    s_ShellPresent(&stats);
}
