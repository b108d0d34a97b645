/*
 * Holds one atomic flag; taking it exchanges in false, so of several concurrent takers only one
 * sees a mark.
 */
#include "Runtime/Camera/ScriptingReflectionSystem.h"
#include <atomic>

namespace
{
std::atomic<bool> s_ScriptingReflectionSystemDirty{false};
}

void MarkScriptingReflectionSystemDirty()
{
    s_ScriptingReflectionSystemDirty.store(true, std::memory_order_release);
}

bool TakeScriptingReflectionSystemDirty()
{
    return s_ScriptingReflectionSystemDirty.exchange(false, std::memory_order_acq_rel);
}
