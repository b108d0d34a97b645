#include "Runtime/Export/Camera/CullingGroupBindings.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Export/Scripting/NativeRecordArgument.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"

namespace
{
void DestroyGroup(void* group)
{
    CullingGroup::Destroy(static_cast<CullingGroup*>(group));
}
} // namespace

namespace CullingGroupScripting
{
void FinalizerFailure(CullingGroup* group)
{
    if (group == nullptr)
        return;
    TEVRA_LOG_ERROR("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This "
                    "will likely result in a crash.");
    // The group sits in the manager's list, which the main thread walks: never freed here on the
    // finaliser thread.
    ReleaseOnMainThread(&DestroyGroup, group);
}
} // namespace CullingGroupScripting

void CullingGroup_FinalizerFailure(osk::Object* self)
{
    CullingGroupScripting::FinalizerFailure(NativeRecordOrThrow<CullingGroup>(self));
}
