/*
 * Holds the state that the loading and main threads share about one operation, read and written
 * atomically, and the defaults for the optional overrides.
 */
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/AtomicOps.h"
#include <atomic>

PreloadManagerOperation::PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

bool PreloadManagerOperation::IsDone() const
{
    return GetStatus() == kStatusComplete;
}

float PreloadManagerOperation::GetProgress() const
{
    // Relaxed order is enough because progress announces no other data; readiness is told by the
    // status. The field stays a plain float since GetProgressOutput hands out its address.
    return std::atomic_ref<const float>(m_Progress).load(std::memory_order_relaxed);
}

void PreloadManagerOperation::SetProgress(float progress)
{
    std::atomic_ref<float>(m_Progress).store(progress, std::memory_order_relaxed);
}

int PreloadManagerOperation::GetPriority() const
{
    // Also read by the loading thread when it picks, so a change counts while the operation is
    // queued.
    return __atomic_load_n(&m_Priority, __ATOMIC_RELAXED);
}

void PreloadManagerOperation::SetPriority(int priority)
{
    __atomic_store_n(&m_Priority, priority, __ATOMIC_RELAXED);
}

void PreloadManagerOperation::SetStatus(int32_t status)
{
    AtomicMemoryBarrier();
    __atomic_store_n(&m_Status, status, __ATOMIC_RELEASE);
}

void PreloadManagerOperation::ReportTimings(float, float, float, float) {}

bool PreloadManagerOperation::MustCompleteNextFrame() const
{
    return false;
}

core::string PreloadManagerOperation::GetDebugName() const
{
    return core::string();
}
