/*
 * Registers the two logging enums with the script runtime under their C++ value names, and gives
 * other code access to their runtime classes through two plain functions, without needing the
 * declaration templates.
 */
#include "ScriptApi/CoreModule/LogType.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_ENUM(LogType, kCoreModuleImageName, "TevraEngine")
{
    OSK_ENUM_VALUE(Error);
    OSK_ENUM_VALUE(Assert);
    OSK_ENUM_VALUE(Warning);
    OSK_ENUM_VALUE(Log);
    OSK_ENUM_VALUE(Exception);
}

OSK_DEFINE_ENUM(LogOption, kCoreModuleImageName, "TevraEngine")
{
    OSK_ENUM_VALUE(None);
    OSK_ENUM_VALUE(NoStacktrace);
}

osk::Class* GetLogTypeClass()
{
    return osk::ClassOf<LogType>();
}

osk::Class* GetLogOptionClass()
{
    return osk::ClassOf<LogOption>();
}
} // namespace TevraEngine
