/*
 * Creates and destroys the native groups behind script batch renderer groups, keeping both on the
 * main thread.
 */
#include "Runtime/Export/Camera/BatchRendererGroupBindings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Has the plain function shape that ReleaseOnMainThread takes. The memory label must match the one
// used in BatchRendererGroup_Create.
void DestroyBatchRendererGroup(void* group)
{
    TEVRA_DELETE(static_cast<BatchRendererGroup*>(group), kMemRenderer);
}
} // namespace

void* BatchRendererGroup_Create(osk::Object* group)
{
    if (group == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("group"));
    if (!Thread::IsMainThread())
        Scripting::RaiseInvalidOperationException("Batch renderer groups can only be made on the main thread");
    return TEVRA_NEW(BatchRendererGroup, kMemRenderer)(nullptr, ScriptingObjectPtr(group));
}

void BatchRendererGroup_Destroy(void* group)
{
    // The culling state is consulted only on the main thread; calls from other threads go straight
    // to ReleaseOnMainThread.
    if (group != nullptr && Thread::IsMainThread() && AreBatchRendererGroupsBeingCulled())
        Scripting::RaiseInvalidOperationException(
            "A batch renderer group cannot be disposed while batch renderer groups are being culled");
    ReleaseOnMainThread(&DestroyBatchRendererGroup, group);
}
