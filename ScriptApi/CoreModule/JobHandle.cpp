/*
 * Forwards the static scheduling call to the engine and registers the handle's two private fields.
 */
#include "ScriptApi/CoreModule/JobHandle.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)()> s_ScheduleBatchedJobs("Tevra.Jobs.JobHandle::ScheduleBatchedJobs()");
} // namespace

void JobHandle::ScheduleBatchedJobs()
{
    s_ScheduleBatchedJobs.Resolve()();
}

OSK_DEFINE_CLASS(JobHandle, kCoreModuleImageName, "Tevra.Jobs")
{
    using osk::kPrivate;
    d.Sealed();
    // Held as intptr_t in C++, so the script type System.IntPtr has to be named here.
    OSK_FIELD(jobGroup, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(version, kPrivate);
    OSK_METHOD(ScheduleBatchedJobs);
}
} // namespace TevraEngine
