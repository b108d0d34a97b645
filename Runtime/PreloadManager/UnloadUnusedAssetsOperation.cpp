/*
 * Splits the unload in two: Perform closes files, and IntegrateMainThread runs the object
 * collection with the two flags that Create stored in the operation.
 */
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool includeScriptObjects, bool keepRuntimeObjects)
{
    UnloadUnusedAssetsOperation* operation =
        TEVRA_NEW(UnloadUnusedAssetsOperation, kMemDefault)(kMemDefault, includeScriptObjects, keepRuntimeObjects);
    // Queued last, since the operation may start running before the caller even receives the
    // pointer.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(MemLabelId label, bool includeScriptObjects,
                                                         bool keepRuntimeObjects)
    : PreloadManagerOperation(label),
      m_IncludeScriptObjects(includeScriptObjects),
      m_KeepRuntimeObjects(keepRuntimeObjects)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadUnusedFiles();
}

bool UnloadUnusedAssetsOperation::IntegrateTimeSliced(int)
{
    // There is nothing to slice: true reports this stage as finished, leaving the whole collection
    // to IntegrateMainThread.
    return true;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeScriptObjects, m_KeepRuntimeObjects);
    // Set only after the collection returns, so a progress of 1.0 tells an observer that it has
    // run.
    SetProgress(1.0f);
}

bool UnloadUnusedAssetsOperation::MustCompleteNextFrame() const
{
    return false;
}

bool UnloadUnusedAssetsOperation::AllowsLoadingDuringIntegration() const
{
    return false;
}

core::string UnloadUnusedAssetsOperation::GetDebugName() const
{
    return core::string();
}
