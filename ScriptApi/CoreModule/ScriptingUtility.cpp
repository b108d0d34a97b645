#include "ScriptApi/CoreModule/ScriptingUtility.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

void DefineScriptingUtility(osk::Image& image)
{
    s_Class =
        StaticClassBuilder(image, "ScriptingUtility")
            .Method("IsManagedCodeWorking", &osk::StaticInvoker<&ScriptingUtility::IsManagedCodeWorking>::Invoke,
                    osk::ByVal(osk::Corlib().boolean), {}, osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
            .Done();
}
osk::ImageRegistration s_ScriptingUtilityPart(kCoreModuleImageName, &DefineScriptingUtility, kCoreModuleServicesPart);
} // namespace

osk::Class* ScriptingUtility::GetClass()
{
    return s_Class;
}

bool ScriptingUtility::IsManagedCodeWorking()
{
    return true;
}
} // namespace TevraEngine
