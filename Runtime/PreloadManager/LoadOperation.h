#pragma once
// A preload-manager operation that loads a list of objects: the loading thread reads them
// through the persistent manager, routing textures, meshes and clips to the time-sliced awake
// queue as they arrive, then queues every other object it left pending; the main thread wakes
// them up a time slice at a time.
//
//   LoadOperation* op = TEVRA_NEW(LoadOperation, kMemFile)(kMemFile);
//   op->SetInstanceIDs(ids, count);
//   GetPreloadManager().AddToQueue(op);
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);
    ~LoadOperation() override;

    void SetInstanceIDs(const int32_t* instanceIDs, size_t count);
    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }
    // False reads the objects in file order instead of list order.
    void SetKeepOrder(bool keepOrder) { m_KeepOrder = keepOrder; }

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override;
    bool AllowsLoadingDuringIntegration() const override;
    core::string GetDebugName() const override;

protected:
    // Null once the final integration has destroyed it.
    TimeSliceAwakeFromLoadQueue* GetTimeSliceQueue() { return m_TimeSliceQueue; }
    void DestroyTimeSliceQueue();

private:
    dynamic_array<int32_t> m_InstanceIDs;
    bool m_KeepOrder = true;
    TimeSliceAwakeFromLoadQueue* m_TimeSliceQueue;
    core::string m_Name;
};
