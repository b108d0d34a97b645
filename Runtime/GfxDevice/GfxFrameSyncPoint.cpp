/*
 * Picks the one point in a frame where the main thread waits for the graphics device, and does the
 * waiting there. At device creation the boot option's text is matched against a small name table
 * and the result is stored in the device. Each later sync call names the point it stands for, and
 * calls for other points return without work.
 */
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
BootConfigParameter<const char*> s_GfxJobsSync("gfx-jobs-sync", nullptr);

struct NamedPoint
{
    const char* name;
    int point;
};
constexpr NamedPoint kNamedPoints[] = {
    {"end-of-frame", kFrameSyncEndOfFrame},
    {"after-script-update", kFrameSyncAfterScriptUpdate},
    {"after-script-late-update", kFrameSyncAfterScriptLateUpdate},
    {"wait-for-present", kFrameSyncWaitForPresent},
};

// Stops at the end of the shorter text; the last comparison then holds only when both have ended,
// so "end-of" does not match "end-of-frame".
bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        const char lowerA = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char lowerB = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (lowerA != lowerB)
            return false;
    }
    return *a == *b;
}
} // namespace

int ParseFrameSyncPoint(const char* text, int defaultPoint)
{
    if (text == nullptr)
        return defaultPoint;
    for (const NamedPoint& named : kNamedPoints)
    {
        if (EqualsIgnoringAsciiCase(text, named.name))
            return named.point;
    }
    return defaultPoint;
}

void InitFrameSyncPoint(GfxDevice& device)
{
    device.SetFrameSyncPoint(ParseFrameSyncPoint(s_GfxJobsSync.Get(), device.GetDefaultFrameSyncPoint()));
}

void SyncGfxDeviceAtFrameSyncPoint(int point)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // With the device's point at 1, a call for 0 returns here; kFrameSyncForce passes whatever the
    // setting.
    if (point != kFrameSyncForce && point != device.GetFrameSyncPoint())
        return;
    device.SyncPendingJobFences();
    EndFrameGeometryJobs(device);
    // Fences the GPU has passed drop their pending reference.
    if (GPUFenceManager* fences = GPUFenceManager::Get())
        fences->Poll(device);
}

// Syncs without asking for a point and, unlike the frame sync, does not end the geometry jobs.
void GfxDeviceFrameSyncCleanup()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SyncPendingJobFences();
    if (GPUFenceManager* fences = GPUFenceManager::Get())
        fences->Poll(device);
}
