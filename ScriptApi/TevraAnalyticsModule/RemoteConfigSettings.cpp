/*
 * Ties a native subscription's lifetime to a script object and forwards update notices to that
 * object's handlers. Release goes through Dispose, called by a script or by Finalize, and m_Ptr is
 * the state both paths share to tell whether there is still something to destroy. Updates arrive
 * through a static entry point that is handed the target object.
 */
#include "ScriptApi/TevraAnalyticsModule/RemoteConfigSettings.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/SharedInternalsModule/BindingsAttributes.h"
#include "ScriptApi/TevraAnalyticsModule/TevraAnalyticsModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(void*)> s_RemoteConfigSettingsDestroy(
    "TevraEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)");

void RemoteConfigSettingsNativeHeader(osk::Object* attribute)
{
    Bindings::NativeHeaderAttribute::Ctor(static_cast<Bindings::NativeHeaderAttribute*>(attribute),
                                          osk::NewString("Modules/TevraAnalytics/RemoteConfigSettings.h"));
}
} // namespace

void RemoteConfigSettings::Dispose()
{
    if (m_Ptr == 0)
        return;
    s_RemoteConfigSettingsDestroy.Resolve()(reinterpret_cast<void*>(m_Ptr));
    // Cleared only after the destroy call has returned. After an explicit Dispose the finaliser
    // finds 0 and returns early, so the native side is not asked to destroy the same subscription
    // twice.
    m_Ptr = 0;
}

void RemoteConfigSettings::Finalize(osk::Object* self)
{
    // An exception has nowhere to go on the finaliser thread.
    try
    {
        static_cast<RemoteConfigSettings*>(self)->Dispose();
    }
    catch (const osk::ScriptException&)
    {
    }
}

// Updated belongs to the instance, not the class, so only this object's handlers are called, and a
// null object has no event to read.
void RemoteConfigSettings::RemoteConfigSettingsUpdated(RemoteConfigSettings* settings, bool wasLastUpdatedFromServer)
{
    if (settings == nullptr)
        osk::RaiseNullReferenceException();
    if (settings->Updated.HasHandlers())
        settings->Updated.Raise(wasLastUpdatedFromServer);
}

OSK_DEFINE_CLASS(RemoteConfigSettings, kTevraAnalyticsModuleImageName, "TevraEngine")
{
    d.Finalizer(&RemoteConfigSettings::Finalize);
    d.Attribute(&Bindings::NativeHeaderAttribute::GetClass, &RemoteConfigSettingsNativeHeader);
    // The value is a native address, which means nothing outside the running process, so it is
    // kept out of serialisation.
    OSK_FIELD(m_Ptr, osk::TypeIs(osk::IntPtrClass), osk::kNotSerialized);
    OSK_FIELD(Updated, osk::kPrivate);
    OSK_METHOD(Dispose);
    OSK_METHOD(RemoteConfigSettingsUpdated, osk::kPrivate, "rcs", "wasLastUpdatedFromServer");
}
} // namespace TevraEngine
