// Weak answers of a process without a scripting manager (no manager, no core classes, no class
// found by name), for as long as the manager itself is not linked in; its definitions win.
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

__attribute__((weak)) ScriptingManager* GetScriptingManagerPtr()
{
    return nullptr;
}

__attribute__((weak)) const CoreScriptingClasses& GetCoreScriptingClasses()
{
    static const CoreScriptingClasses s_None = {};
    return s_None;
}

namespace Scripting
{
__attribute__((weak)) ScriptingClassPtr GetClassFromName(const char*, const char*, const char*)
{
    return nullptr;
}

__attribute__((weak)) ScriptingClassPtr GetScriptingClassForType(const TypeRecord*)
{
    return nullptr;
}
} // namespace Scripting
