#pragma once
// The script side of the runtime reflection system that the engine ticks once a frame to bring
// real-time reflection probes up to date (TevraEngine.Experimental.Rendering):
// IRuntimeReflectionSystem (the tick, and its disposal), BuiltinRuntimeReflectionSystem (the
// engine's own: its tick is the engine's probe update), ScriptableRuntimeReflectionSystemWrapper
// (what the engine holds and ticks: it forwards to the installed system) and
// ScriptableRuntimeReflectionSystemSettings (the one wrapper, and the installing of a system).
//
//   auto* wrapper = ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
//   ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(mine);
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine::Experimental::Rendering
{
struct IRuntimeReflectionSystem : osk::Object
{
    OSK_CLASS(osk::Object);

    // True when real-time probes changed in this tick.
    bool TickRealtimeProbes();
    // Lets the system's resources go; called when another system replaces it.
    void Dispose();
};

struct BuiltinRuntimeReflectionSystem : osk::Object
{
    OSK_CLASS(osk::Object);

    // The engine's probe update; true when a time-sliced refresh finished in it.
    bool TickRealtimeProbes();
    // Nothing to let go.
    void Dispose() {}
    // Engine-called: a new built-in system.
    static BuiltinRuntimeReflectionSystem* Internal_BuiltinRuntimeReflectionSystem_New();
};

struct ScriptableRuntimeReflectionSystemWrapper : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<IRuntimeReflectionSystem> m_Implementation;

    // Engine-called on the wrapper: false without an implementation, else its tick's answer.
    static void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
        ScriptableRuntimeReflectionSystemWrapper* self, bool& result);
};

struct ScriptableRuntimeReflectionSystemSettings : osk::Object
{
    OSK_CLASS(osk::Object);
    // Made by the static constructor; lives for the run.
    static ScriptableRuntimeReflectionSystemWrapper* s_Instance;

    static void StaticConstructor();
    // Installs the system in the wrapper: an old one that it replaces is disposed first; the same
    // one installed again is kept as it is. Tells the engine the installed system changed.
    static void set_system(IRuntimeReflectionSystem* value);
    // Engine-called forms of installing and of reading the wrapper.
    static void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(IRuntimeReflectionSystem* value);
    static ScriptableRuntimeReflectionSystemWrapper* get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    static void ScriptingDirtyReflectionSystemInstance();
};
} // namespace TevraEngine::Experimental::Rendering
