// Object classes of loading: the stand-in object of a script whose class could not be loaded,
// and the asynchronous request of a resource load.
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
void DefineLoadingClasses(osk::Image& image)
{
    osk::ClassBuilder(image, "TevraEngine", "FailedToLoadScriptObject", sizeof(Object))
        .Parent(GetCoreObjectClasses().object)
        .Done();
    osk::ClassBuilder(image, "TevraEngine", "ResourceRequest", sizeof(AsyncOperation))
        .Parent(AsyncOperation::GetClass())
        .Done();
}
osk::ImageRegistration s_LoadingClassesPart(kCoreModuleImageName, &DefineLoadingClasses, kCoreModuleServicesPart);
} // namespace
} // namespace TevraEngine
