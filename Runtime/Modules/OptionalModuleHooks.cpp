/*
 * Holds one function pointer per hook in a fixed table; reading and setting check the range before
 * indexing. Calling goes through the read, so an out-of-range hook counts as empty.
 */
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
OptionalModuleHookFunction s_Hooks[kOptionalModuleHookCount] = {};

bool IsValidHook(OptionalModuleHook hook)
{
    // With two hooks, 0 and 1 pass while -1 and 2 fail.
    return static_cast<int>(hook) >= 0 && hook < kOptionalModuleHookCount;
}
} // namespace

void SetOptionalModuleHook(OptionalModuleHook hook, OptionalModuleHookFunction function)
{
    FAIL_IF(!IsValidHook(hook), "Optional module hook %d does not exist", static_cast<int>(hook));
    s_Hooks[hook] = function;
}

OptionalModuleHookFunction GetOptionalModuleHook(OptionalModuleHook hook)
{
    return IsValidHook(hook) ? s_Hooks[hook] : nullptr;
}

bool CallOptionalModuleHook(OptionalModuleHook hook)
{
    const OptionalModuleHookFunction function = GetOptionalModuleHook(hook);
    if (function == nullptr)
        return false;
    function();
    return true;
}
