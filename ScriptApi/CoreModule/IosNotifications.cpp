// The notifications the system hands the application, as scripts see them: a local notification
// and a remote one. Each owns the native record of its platform notification and gives it back
// when the collector finalizes it, on the finalizer thread.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace iOS
{
namespace
{
InternalCall<void (*)(void*)> s_DestroyLocal("TevraEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)");
InternalCall<void (*)(void*)> s_DestroyRemote("TevraEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)");

// 2001-01-01 00:00:00 UTC in ticks of 100 ns since 0001-01-01: 2000 years with 485 leap days.
constexpr int64_t kNotificationTicksPerDay = 864000000000;
constexpr int64_t DaysBefore2001()
{
    return 2000 * 365 + 2000 / 4 - 2000 / 100 + 2000 / 400;
}
} // namespace

struct NotificationHelper : osk::Object
{
    OSK_CLASS(osk::Object);

    static void DestroyLocal(intptr_t handle) { s_DestroyLocal.Resolve()(reinterpret_cast<void*>(handle)); }
    static void DestroyRemote(intptr_t handle) { s_DestroyRemote.Resolve()(reinterpret_cast<void*>(handle)); }
};

struct LocalNotification : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_NativeHandle;

    // The platform's reference date for notification dates.
    static int64_t m_NSReferenceDateTicks;
    static void ClassConstructor() { m_NSReferenceDateTicks = DaysBefore2001() * kNotificationTicksPerDay; }

    static void Finalize(osk::Object* self)
    {
        // An exception has nowhere to go on the finalizer thread; the base finalizer does nothing.
        try
        {
            NotificationHelper::DestroyLocal(static_cast<LocalNotification*>(self)->m_NativeHandle);
        }
        catch (const osk::ScriptException&)
        {
        }
    }
};
int64_t LocalNotification::m_NSReferenceDateTicks = 0;

struct RemoteNotification : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_NativeHandle;

    static void Finalize(osk::Object* self)
    {
        try
        {
            NotificationHelper::DestroyRemote(static_cast<RemoteNotification*>(self)->m_NativeHandle);
        }
        catch (const osk::ScriptException&)
        {
        }
    }
};

OSK_DEFINE_CLASS(NotificationHelper, kCoreModuleImageName, "TevraEngine.iOS")
{
    d.StaticClass();
    OSK_METHOD(DestroyLocal, osk::Param("notification", osk::IntPtrClass), osk::kPrivate);
    OSK_METHOD(DestroyRemote, osk::Param("notification", osk::IntPtrClass), osk::kPrivate);
}

OSK_DEFINE_CLASS(LocalNotification, kCoreModuleImageName, "TevraEngine.iOS")
{
    d.Sealed();
    d.Finalizer(&LocalNotification::Finalize);
    OSK_FIELD(m_NativeHandle, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_NSReferenceDateTicks, osk::kPrivate);
    d.ClassConstructor(&LocalNotification::ClassConstructor);
}

OSK_DEFINE_CLASS(RemoteNotification, kCoreModuleImageName, "TevraEngine.iOS")
{
    d.Sealed();
    d.Finalizer(&RemoteNotification::Finalize);
    OSK_FIELD(m_NativeHandle, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
}
} // namespace iOS
} // namespace TevraEngine
