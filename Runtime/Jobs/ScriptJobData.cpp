/*
 * Keeps a locked list of the records made for script jobs and empties it when the scripting domain
 * is about to unload. Records are added one at a time but freed all together, so a pointer from
 * CreateScriptJobData is valid until that step runs.
 */
#include "Runtime/Jobs/ScriptJobData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
ReadWriteSpinLock s_ListLock;
dynamic_array<ScriptJobData*> s_List(kMemDynamicArray);
ScriptingGCHandleReleaseFunc s_ReleaseHandle = nullptr;

void ReleaseHandle(ScriptingGCHandleRecord& record)
{
    // Read once, so the null check and the call use the same function. The acquire pairs with the
    // release store in SetScriptingGCHandleReleaseFunc.
    ScriptingGCHandleReleaseFunc release = __atomic_load_n(&s_ReleaseHandle, __ATOMIC_ACQUIRE);
    if (record.handle != -1 && release != nullptr)
        release(record.handle);
    record.handle = -1;
    record.type = 0;
}
} // namespace

ScriptJobData* CreateScriptJobData()
{
    ScriptJobData* record = TEVRA_NEW(ScriptJobData, kMemNativeArray)();
    for (ScriptingGCHandleRecord& handle : record->handles)
    {
        handle.handle = -1;
        handle.type = 0;
    }
    // Taken after the handles are set to -1, so the list never shows a half-filled record.
    ReadWriteSpinLock::AutoWriteLock lock(s_ListLock);
    s_List.push_back(record);
    return record;
}

size_t GetScriptJobDataCount()
{
    ReadWriteSpinLock::AutoReadLock lock(s_ListLock);
    return s_List.size();
}

void SetScriptingGCHandleReleaseFunc(ScriptingGCHandleReleaseFunc function)
{
    __atomic_store_n(&s_ReleaseHandle, function, __ATOMIC_RELEASE);
}

void ReleaseScriptJobDataBeforeDomainUnload()
{
    if (GetScriptJobDataCount() == 0)
        return;
    // Jobs still held in the batch may use the records.
    if (JobBatch* batch = GetJobBatch())
        batch->Kick();
    ReadWriteSpinLock::AutoWriteLock lock(s_ListLock);
    for (ScriptJobData* record : s_List)
    {
        // The record type has no destructor that would give its handles back, so this must come
        // before the delete.
        for (ScriptingGCHandleRecord& handle : record->handles)
            ReleaseHandle(handle);
        TEVRA_DELETE(record, kMemNativeArray);
    }
    s_List.clear_dealloc();
}

void RegisterScriptJobDataCleanup()
{
    GlobalCallbacks::Get().beforeDomainUnload.Register(&ReleaseScriptJobDataBeforeDomainUnload);
}

void UnregisterScriptJobDataCleanup()
{
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&ReleaseScriptJobDataBeforeDomainUnload);
}
