#include "Runtime/Misc/BatchDeleteObjects.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"

namespace
{
BatchDeleteCommitObserver s_CommitObserver = nullptr;
}

BatchDelete CreateBatchDelete(uint32_t count)
{
    BatchDelete batch;
    batch.reservedObjectCount = std::min(count, BatchDelete::kMaxObjectCount);
    batch.objectCount = 0;
    batch.objects =
        batch.reservedObjectCount != 0
            ? static_cast<Object**>(TEVRA_MALLOC(kMemTempJob4Frame, sizeof(Object*) * batch.reservedObjectCount))
            : nullptr;
    return batch;
}

void CommitBatchDelete(BatchDelete& batch)
{
    const uint32_t count = std::min(batch.objectCount, batch.reservedObjectCount);
    {
        ObjectTableLock lock;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (batch.objects[i] != nullptr)
                Object::UnregisterForDestruction(batch.objects[i]);
        }
    }
    if (s_CommitObserver != nullptr)
        s_CommitObserver(count);
    // Outside the lock: a destructor may wait for jobs that look objects up under it.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (batch.objects[i] != nullptr)
            DeleteObjectWithoutUnregister(batch.objects[i]);
    }
    if (batch.objects != nullptr)
        TEVRA_FREE(kMemTempJob4Frame, batch.objects);
    batch.objects = nullptr;
    batch.reservedObjectCount = 0;
    batch.objectCount = 0;
}

void SetBatchDeleteCommitObserver(BatchDeleteCommitObserver observer)
{
    s_CommitObserver = observer;
}
