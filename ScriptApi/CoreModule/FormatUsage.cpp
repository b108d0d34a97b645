/*
 * Registers the enum's names with the script runtime; the numbers come from the header.
 */
#include "ScriptApi/CoreModule/FormatUsage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine::Experimental::Rendering
{
OSK_DEFINE_ENUM(FormatUsage, kCoreModuleImageName, "TevraEngine.Experimental.Rendering")
{
    // The numbers have gaps, with Linear at 1 and Render at 4, so a name's place in this list is
    // not its value.
    OSK_ENUM_VALUE(Sample);
    OSK_ENUM_VALUE(Linear);
    OSK_ENUM_VALUE(Render);
    OSK_ENUM_VALUE(Blend);
    OSK_ENUM_VALUE(SetPixels32);
    OSK_ENUM_VALUE(ReadPixels);
    OSK_ENUM_VALUE(LoadStore);
    OSK_ENUM_VALUE(MSAA2x);
    OSK_ENUM_VALUE(MSAA4x);
    OSK_ENUM_VALUE(MSAA8x);
}

osk::Class* GetFormatUsageClass()
{
    return osk::ClassOf<FormatUsage>();
}
} // namespace TevraEngine::Experimental::Rendering
