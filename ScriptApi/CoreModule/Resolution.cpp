/*
 * Formats a screen mode as text and declares the struct's fields to the script runtime; 1920, 1080
 * and 60 give "1920 x 1080 @ 60Hz".
 */
#include "ScriptApi/CoreModule/Resolution.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kFormat = "{0} x {1} @ {2}Hz";
} // namespace

osk::String* Resolution::ToString() const
{
    // The list order matches the placeholders: {0} width, {1} height, {2} refresh rate.
    return FormatInts(kFormat, {m_Width, m_Height, m_RefreshRate});
}

OSK_DEFINE_CLASS(Resolution, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Width, osk::kPrivate);
    OSK_FIELD(m_Height, osk::kPrivate);
    OSK_FIELD(m_RefreshRate, osk::kPrivate);
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine
