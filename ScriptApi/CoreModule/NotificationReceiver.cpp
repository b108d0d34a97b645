/*
 * Declares to the script runtime an abstract interface with one bodiless method, which script
 * classes implement to receive notifications.
 */
#include "ScriptApi/CoreModule/NotificationReceiver.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_CLASS(INotificationReceiver, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.Interface().Abstract();
    OSK_ABSTRACT(OnNotify, "origin", "notification", "context");
}
} // namespace TevraEngine
