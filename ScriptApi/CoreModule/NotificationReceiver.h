#pragma once
// TevraEngine.Playables.INotificationReceiver: what an object implements to receive the
// notifications a playable output delivers; the engine calls OnNotify by name.
#include "ScriptApi/CoreModule/Playable.h"

namespace TevraEngine
{
struct INotificationReceiver : osk::Object
{
    OSK_CLASS(osk::Object);
    // The playable that sent the notification, the notification, and the sender's context.
    void OnNotify(Playable origin, osk::Object* notification, osk::Object* context);
};
} // namespace TevraEngine
