// Tevra.Jobs.JobHandle: here only its static entry that hands the engine's pending jobs to the
// workers.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/JobHandle.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)()> s_ScheduleBatchedJobs("Tevra.Jobs.JobHandle::ScheduleBatchedJobs()");

void DefineJobHandle(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder(image, "Tevra.Jobs", "JobHandle", sizeof(osk::Object))
        .Sealed()
        .Abstract()
        .Method("ScheduleBatchedJobs", &osk::StaticInvoker<&JobHandle::ScheduleBatchedJobs>::Invoke,
                osk::ByVal(c.voidClass), {}, osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
        .Done();
}
osk::ImageRegistration s_JobHandlePart(kCoreModuleImageName, &DefineJobHandle, kCoreModuleServicesPart);
} // namespace

void JobHandle::ScheduleBatchedJobs()
{
    s_ScheduleBatchedJobs.Resolve()();
}
} // namespace TevraEngine
