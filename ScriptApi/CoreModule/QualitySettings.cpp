/*
 * Forwards the quality level change and the colour space query to native functions, each reached
 * through its own InternalCall slot, and stores no setting here.
 */
#include "ScriptApi/CoreModule/QualitySettings.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"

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
    // The slot declares its second parameter as int32_t although the script signature says
    // Boolean, so the flag is converted by ToInternalBool before the call.
    s_SetQualityLevel.Resolve()(index, ToInternalBool(applyExpensiveChanges));
}

int32_t QualitySettings::get_activeColorSpace()
{
    return s_GetActiveColorSpace.Resolve()();
}

OSK_DEFINE_CLASS(QualitySettings, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(SetQualityLevel, "index", "applyExpensiveChanges");
    OSK_METHOD(get_activeColorSpace);
}
} // namespace TevraEngine
