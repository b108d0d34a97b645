/*
 * Reads one engine-wide lighting switch through an internal call and exposes it to scripts.
 * LinearLightColor::FromColor asks for it on each conversion, so a change of the setting affects
 * the next light converted.
 */
#include "ScriptApi/CoreModule/GraphicsSettings.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine::Rendering
{
namespace
{
InternalCall<InternalBool (*)()> s_GraphicsSettingsLinearIntensity(
    "TevraEngine.Rendering.GraphicsSettings::get_lightsUseLinearIntensity()");
} // namespace

bool GraphicsSettings::get_lightsUseLinearIntensity()
{
    return s_GraphicsSettingsLinearIntensity.Resolve()() != 0;
}

OSK_DEFINE_CLASS(GraphicsSettings, kCoreModuleImageName, "TevraEngine.Rendering")
{
    d.Sealed();
    OSK_METHOD(get_lightsUseLinearIntensity);
}
} // namespace TevraEngine::Rendering
