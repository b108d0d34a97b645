#include "ScriptApi/CoreModule/QualitySettings.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(int32_t, int32_t)>
    s_SetQualityLevel("TevraEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)");
InternalCall<int32_t (*)()> s_GetActiveColorSpace("TevraEngine.QualitySettings::get_activeColorSpace()");
} // namespace

void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    s_SetQualityLevel.Resolve()(index, ToInternalBool(applyExpensiveChanges));
}

int32_t QualitySettings::get_activeColorSpace()
{
    return s_GetActiveColorSpace.Resolve()();
}

void QualitySettings::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* i = osk::ByVal(c.int32);
    StaticClassBuilder(image, "QualitySettings")
        .Method("SetQualityLevel", &osk::StaticInvoker<&SetQualityLevel>::Invoke, osk::ByVal(c.voidClass),
                {{"index", i}, {"applyExpensiveChanges", osk::ByVal(c.boolean)}}, kPublicStatic)
        .Method("get_activeColorSpace", &osk::StaticInvoker<&get_activeColorSpace>::Invoke, i, {}, kPublicStatic)
        .Done();
}
} // namespace TevraEngine
