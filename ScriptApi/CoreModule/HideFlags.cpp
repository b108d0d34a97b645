/*
 * Registers the flag names with the script runtime and gives other code the enum's run-time class.
 */
#include "ScriptApi/CoreModule/HideFlags.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_ENUM(HideFlags, kCoreModuleImageName, "TevraEngine")
{
    OSK_ENUM_VALUE(None);
    OSK_ENUM_VALUE(HideInHierarchy);
    OSK_ENUM_VALUE(HideInInspector);
    OSK_ENUM_VALUE(DontSaveInEditor);
    OSK_ENUM_VALUE(NotEditable);
    OSK_ENUM_VALUE(DontSaveInBuild);
    OSK_ENUM_VALUE(DontUnloadUnusedAsset);
    // A combination: 4 + 16 + 32 = 52.
    OSK_ENUM_VALUE(DontSave);
    // DontSave with HideInHierarchy and NotEditable: 52 + 1 + 8 = 61. HideInInspector (2) is not
    // part of it.
    OSK_ENUM_VALUE(HideAndDontSave);
}

osk::Class* GetHideFlagsClass()
{
    return osk::ClassOf<HideFlags>();
}
} // namespace TevraEngine
