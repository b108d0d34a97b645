/*
 * Runs the delegate of a player loop system and registers its sealed delegate class with the
 * script runtime.
 */
#include "ScriptApi/CoreModule/UpdateFunction.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
void UpdateFunction::Invoke(osk::Delegate* self)
{
    // NullChecked looks at the delegate before InvokeDelegate uses it.
    osk::InvokeDelegate(NullChecked(self), nullptr, nullptr);
}

OSK_DEFINE_CLASS(UpdateFunction, kCoreModuleImageName, "TevraEngine.Experimental.LowLevel")
{
    d.Sealed();
    OSK_METHOD(Invoke, osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
