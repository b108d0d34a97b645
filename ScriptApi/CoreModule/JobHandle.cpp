// Tevra.Jobs.JobHandle: here only its static entry that hands the engine's pending jobs to the
// workers.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/JobHandle.h"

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
    d.Sealed().Abstract();
    OSK_METHOD(ScheduleBatchedJobs);
}
} // namespace TevraEngine
