#include "ScriptApi/CoreModule/UpdateFunction.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

void DefineUpdateFunction(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_Class = osk::ClassBuilder(image, "TevraEngine.Experimental.LowLevel", "UpdateFunction", sizeof(osk::Delegate))
                  .Parent(c.multicastDelegate)
                  .Sealed()
                  .Method("Invoke", &osk::InstanceInvoker<&UpdateFunction::Invoke>::Invoke, osk::ByVal(c.voidClass), {},
                          osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
                  .Done();
}
osk::ImageRegistration s_UpdateFunctionPart(kCoreModuleImageName, &DefineUpdateFunction, kCoreModuleServicesPart);
} // namespace

osk::Class* UpdateFunction::GetClass()
{
    return s_Class;
}

void UpdateFunction::Invoke(osk::Delegate* self)
{
    osk::InvokeDelegate(NullChecked(self), nullptr, nullptr);
}
} // namespace TevraEngine
