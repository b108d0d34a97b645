/*
 * Connects the engine's reflection probe tick to a replaceable script system. The settings class
 * owns one wrapper, created by its static constructor; a tick on the wrapper is forwarded by
 * virtual call to whichever system is installed. Installing through set_system swaps the wrapper's
 * implementation, disposing a different old one, and then notifies the engine. The built-in system
 * answers its tick with the engine's own probe update.
 */
#include "ScriptApi/CoreModule/RuntimeReflectionSystem.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine::Experimental::Rendering
{
ScriptableRuntimeReflectionSystemWrapper* ScriptableRuntimeReflectionSystemSettings::s_Instance = nullptr;

namespace
{
InternalCall<InternalBool (*)()>
    s_BuiltinReflectionUpdate("TevraEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate()");
InternalCall<void (*)()> s_ReflectionSystemDirty(
    "TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::"
    "ScriptingDirtyReflectionSystemInstance()");
} // namespace

bool BuiltinRuntimeReflectionSystem::TickRealtimeProbes()
{
    return s_BuiltinReflectionUpdate.Resolve()() != 0;
}

BuiltinRuntimeReflectionSystem* BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New()
{
    // The class declares no fields, so the allocated object needs no further set-up here.
    return static_cast<BuiltinRuntimeReflectionSystem*>(osk::AllocateObject(GetClass()));
}

void ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
    ScriptableRuntimeReflectionSystemWrapper* self, bool& result)
{
    IRuntimeReflectionSystem* implementation = NullChecked(self)->m_Implementation;
    // The null test comes first, so the virtual call is never made without an implementation. The
    // result is written on both paths, and the caller need not initialise it.
    result = implementation != nullptr && osk::CallVirtual<&IRuntimeReflectionSystem::TickRealtimeProbes>(implementation);
}

void ScriptableRuntimeReflectionSystemSettings::StaticConstructor()
{
    auto* wrapper = static_cast<ScriptableRuntimeReflectionSystemWrapper*>(
        osk::AllocateObject(ScriptableRuntimeReflectionSystemWrapper::GetClass()));
    // The reference is stored through the collector's helper instead of by plain assignment; the
    // cast is needed because the helper takes a generic object slot.
    osk::StoreReference(reinterpret_cast<osk::Object**>(&s_Instance), wrapper);
}

void ScriptableRuntimeReflectionSystemSettings::set_system(IRuntimeReflectionSystem* value)
{
    // The swap precedes the notification, so an engine that reads the wrapper in response finds
    // the new system. The notification is sent even when the same system is installed again; the
    // internal setter on its own sends none.
    set_Internal_ScriptableRuntimeReflectionSystemSettings_system(value);
    ScriptingDirtyReflectionSystemInstance();
}

void ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
    IRuntimeReflectionSystem* value)
{
    ScriptableRuntimeReflectionSystemWrapper* wrapper =
        NullChecked(get_Internal_ScriptableRuntimeReflectionSystemSettings_instance());
    IRuntimeReflectionSystem* old = wrapper->m_Implementation;
    // With A installed, setting A again disposes nothing, setting B disposes A and then stores B,
    // and setting null disposes A and leaves the wrapper empty, so later ticks report false.
    // Without the identity test, reinstalling A would leave a disposed system in use.
    if (value != old && old != nullptr)
        osk::CallVirtual<&IRuntimeReflectionSystem::Dispose>(old);
    wrapper->m_Implementation = value;
}

ScriptableRuntimeReflectionSystemWrapper*
ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
{
    // Native code reads the static directly, so the class constructor check has to run first;
    // before it, s_Instance may still be null.
    RunClassConstructorCheck(GetClass());
    return s_Instance;
}

void ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance()
{
    s_ReflectionSystemDirty.Resolve()();
}

OSK_DEFINE_CLASS(IRuntimeReflectionSystem, kCoreModuleImageName, "TevraEngine.Experimental.Rendering")
{
    d.Interface();
    OSK_ABSTRACT(TickRealtimeProbes);
    OSK_ABSTRACT(Dispose);
}

OSK_DEFINE_CLASS(BuiltinRuntimeReflectionSystem, kCoreModuleImageName, "TevraEngine.Experimental.Rendering")
{
    d.Implements<IRuntimeReflectionSystem>();
    OSK_METHOD(TickRealtimeProbes, osk::kVirtual);
    OSK_METHOD(Dispose, osk::kVirtual);
    OSK_METHOD(Internal_BuiltinRuntimeReflectionSystem_New, osk::kPrivate);
}

OSK_DEFINE_CLASS(ScriptableRuntimeReflectionSystemWrapper, kCoreModuleImageName,
                 "TevraEngine.Experimental.Rendering")
{
    d.Sealed();
    OSK_FIELD(m_Implementation, osk::kPrivate);
    OSK_METHOD(Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes, osk::kPrivate,
               osk::kReceiverFirst, "result");
}

OSK_DEFINE_CLASS(ScriptableRuntimeReflectionSystemSettings, kCoreModuleImageName,
                 "TevraEngine.Experimental.Rendering")
{
    d.StaticClass();
    // Registers the function that creates the wrapper; the check in the instance getter relies on
    // this entry.
    d.ClassConstructor(&ScriptableRuntimeReflectionSystemSettings::StaticConstructor);
    OSK_FIELD(s_Instance, osk::kPrivate);
    OSK_METHOD(set_system, "value");
    OSK_METHOD(set_Internal_ScriptableRuntimeReflectionSystemSettings_system, osk::kPrivate, "value");
    OSK_METHOD(get_Internal_ScriptableRuntimeReflectionSystemSettings_instance, osk::kPrivate);
    OSK_METHOD(ScriptingDirtyReflectionSystemInstance, osk::kPrivate);
}
} // namespace TevraEngine::Experimental::Rendering
