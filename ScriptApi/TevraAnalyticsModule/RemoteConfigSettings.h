#pragma once
// TevraEngine.RemoteConfigSettings: a script object owning one native remote-configuration
// subscription. The native side calls RemoteConfigSettingsUpdated by name when the
// configuration it reads has changed; the settings' update handlers hear of it.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct RemoteConfigSettings : osk::Object
{
    OSK_CLASS(osk::Object);

    intptr_t m_Ptr; // the native subscription; 0 once released
    osk::Event<bool> Updated;

    // Destroys the native subscription once; disposing again does nothing.
    void Dispose();
    // Disposes; runs on the collector's finaliser thread.
    static void Finalize(osk::Object* self);
    // A null settings object raises System.NullReferenceException.
    static void RemoteConfigSettingsUpdated(RemoteConfigSettings* settings, bool wasLastUpdatedFromServer);
};
} // namespace TevraEngine
