/*
 * Holds one strong handle to the scripts' wrapper and one atomic mark that says the handle may be
 * out of date. Installing the built-in system and letting go of the domain both set the mark, and
 * the next GetRuntimeReflectionSystem that sees it fetches the wrapper again. The tick takes the
 * wrapper as an argument, so it touches neither handle nor mark. The register and unregister calls
 * tie installing and releasing to the scripting domain's life.
 */
#include "Runtime/Camera/ReflectionProbes/ScriptingReflectionSystem.h"
#include <atomic>
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
namespace ReflectionSettingsCalls = Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy;
namespace ReflectionWrapperCalls = Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy;
namespace BuiltinReflectionCalls = Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy;

std::atomic<bool> s_ScriptingReflectionSystemDirty{true};
// Kept alive for the collector while the engine holds it.
ScriptingGCHandle s_ScriptingReflectionSystemWrapper;

// The assemblies loaded: the engine's own system goes in (the calls log script exceptions).
void InstallBuiltinScriptingReflectionSystem()
{
    if (!HasCoreScriptingClasses())
        return;
    ScriptingObjectPtr builtin = BuiltinReflectionCalls::Internal_BuiltinRuntimeReflectionSystem_New();
    ReflectionSettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(builtin);
    // The handle may still hold the wrapper fetched before this install; the mark makes the next
    // get replace it.
    MarkScriptingReflectionSystemDirty();
}

// The domain goes: nothing of it may stay held.
void ReleaseScriptingReflectionSystem()
{
    s_ScriptingReflectionSystemWrapper.ReleaseAndClear();
    // Without the mark, gets after the next domain load could go on answering from the emptied
    // handle.
    MarkScriptingReflectionSystemDirty();
}
} // namespace

void MarkScriptingReflectionSystemDirty()
{
    // Release pairs with the acquire of the getter and the take: a thread that sees the mark also
    // sees what was written before it was set.
    s_ScriptingReflectionSystemDirty.store(true, std::memory_order_release);
}

bool TakeScriptingReflectionSystemDirty()
{
    // Read and clear are one step, so a mark set by another thread in between is not lost.
    return s_ScriptingReflectionSystemDirty.exchange(false, std::memory_order_acq_rel);
}

void RefreshRuntimeReflectionSystem()
{
    // Cleared before the fetch, so a mark that arrives during the fetch survives and causes
    // another one.
    TakeScriptingReflectionSystemDirty();
    s_ScriptingReflectionSystemWrapper.ReleaseAndClear();
    if (!HasCoreScriptingClasses())
        return;
    ScriptingObjectPtr wrapper = ReflectionSettingsCalls::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    if (wrapper != SCRIPTING_NULL)
        s_ScriptingReflectionSystemWrapper.AcquireStrong(wrapper);
}

ScriptingObjectPtr GetRuntimeReflectionSystem()
{
    if (s_ScriptingReflectionSystemDirty.load(std::memory_order_acquire))
        RefreshRuntimeReflectionSystem();
    return s_ScriptingReflectionSystemWrapper.Resolve();
}

bool TickRuntimeReflectionSystemWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == SCRIPTING_NULL || !HasCoreScriptingClasses())
        return false;
    bool changed = false;
    // The answer comes back through the reference; it stays false if the call returns without
    // writing it.
    ReflectionWrapperCalls::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(wrapper, changed);
    return changed;
}

void RegisterRuntimeReflectionSystemCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.scriptingAssembliesLoaded.Register(&InstallBuiltinScriptingReflectionSystem);
    callbacks.beforeDomainUnload.Register(&ReleaseScriptingReflectionSystem);
}

void UnregisterRuntimeReflectionSystemCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.scriptingAssembliesLoaded.Unregister(&InstallBuiltinScriptingReflectionSystem);
    callbacks.beforeDomainUnload.Unregister(&ReleaseScriptingReflectionSystem);
    // Once the unload hook is gone nothing else would empty the handle at domain unload, so it is
    // let go here.
    s_ScriptingReflectionSystemWrapper.ReleaseAndClear();
    MarkScriptingReflectionSystemDirty();
}
