/*
 * A release asked for on the main thread runs on the spot; one from another thread is stored as a
 * function and record pair in a queue under one mutex, which the main thread later empties as a
 * batch.
 */
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include <utility>
#include <vector>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct PendingRelease
{
    NativeReleaseFunction release;
    void* record;
};

Mutex s_Mutex;
// Plain heap memory: the entries are native records, never script objects.
std::vector<PendingRelease> s_Pending;
} // namespace

void ReleaseOnMainThread(NativeReleaseFunction release, void* record)
{
    if (release == nullptr || record == nullptr)
        return;
    if (Thread::IsMainThread())
    {
        // Not ordered against the queue: this runs ahead of releases that other threads queued
        // earlier.
        release(record);
        return;
    }
    Mutex::AutoLock lock(s_Mutex);
    s_Pending.push_back({release, record});
}

size_t RunPendingNativeReleases()
{
    FAIL_IF_V(!Thread::IsMainThread(), 0, "Native records of script objects are released on the main thread only");
    std::vector<PendingRelease> batch;
    {
        Mutex::AutoLock lock(s_Mutex);
        // Emptying the queue by swap lets the releases run without the lock, so threads can go on
        // queuing meanwhile.
        batch.swap(s_Pending);
    }
    for (const PendingRelease& entry : batch)
        entry.release(entry.record);
    return batch.size();
}

size_t GetPendingNativeReleaseCount()
{
    Mutex::AutoLock lock(s_Mutex);
    return s_Pending.size();
}
