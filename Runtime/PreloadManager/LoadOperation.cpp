/*
 * Loads a list of objects in two stages that share one heap-allocated awake queue. Perform fills
 * the queue, first through a callback while objects are read and then with whatever is left
 * pending. IntegrateTimeSliced drains it within a time budget, and IntegrateMainThread deletes it,
 * after which a null queue counts as finished.
 */
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Serialize/PersistentManager.h"

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label),
      m_InstanceIDs(label),
      m_TimeSliceQueue(TEVRA_NEW(TimeSliceAwakeFromLoadQueue, label)()),
      m_Name(MemLabelId{kMemStringId})
{
}

LoadOperation::~LoadOperation()
{
    DestroyTimeSliceQueue();
}

void LoadOperation::SetInstanceIDs(const int32_t* instanceIDs, size_t count)
{
    m_InstanceIDs.assign(instanceIDs, instanceIDs + count);
}

void LoadOperation::DestroyTimeSliceQueue()
{
    TEVRA_DELETE(m_TimeSliceQueue, GetMemoryLabel());
    // Cleared because the destructor calls this again after IntegrateMainThread has already
    // destroyed the queue.
    m_TimeSliceQueue = nullptr;
}

void LoadOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    LoadProgress progress;
    progress.progressOutput = GetProgressOutput();
    progress.scale = 0.9f;
    progress.totalItems = static_cast<float>(m_InstanceIDs.size());
    progress.callbacks.push_back(
        LoadProgress::CallbackEntry{&TimeSliceAwakeFromLoadQueue::RouteLoadedObjectCallback, m_TimeSliceQueue});
    // The flag is inverted: by default m_KeepOrder is true, so false is passed and the objects are
    // read in list order.
    manager.LoadObjects(m_InstanceIDs.data(), m_InstanceIDs.size(), progress, !m_KeepOrder,
                        PersistentManager::kLockFlagNone);

    // Everything the load left pending (not routed as it was read) is woken in awake order.
    dynamic_array<int32_t> pending(MemLabelId{kMemTempAllocId});
    manager.QueuePendingForTimeSlicedAwake(pending, nullptr, PersistentManager::kLockFlagNone);
    m_TimeSliceQueue->PushAwake(pending.data(), pending.size());

    m_InstanceIDs.clear_dealloc();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int budgetMs)
{
    return m_TimeSliceQueue == nullptr || m_TimeSliceQueue->IntegrateTimeSliced(budgetMs);
}

void LoadOperation::IntegrateMainThread()
{
    DestroyTimeSliceQueue();
}

bool LoadOperation::MustCompleteNextFrame() const
{
    return false;
}

bool LoadOperation::AllowsLoadingDuringIntegration() const
{
    return true;
}

core::string LoadOperation::GetDebugName() const
{
    return core::string();
}
