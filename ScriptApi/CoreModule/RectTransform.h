#pragma once
// TevraEngine.RectTransform: the transform of an interface element. The script side carries the
// reapply handler that layout components subscribe to; the engine calls
// SendReapplyDrivenProperties when properties driven by layout have to be applied again.
#include "ScriptApi/CoreModule/Transform.h"

namespace TevraEngine
{
struct RectTransform : Transform
{
    OSK_CLASS(Transform);
    // RectTransform/ReapplyDrivenProperties: a delegate taking one rectangle transform.
    static osk::Class* GetReapplyDrivenPropertiesClass();

    // The subscribed handler (a static of the class); null until a script subscribes.
    static osk::Delegate* GetReapplyDrivenProperties();
    static void SetReapplyDrivenProperties(osk::Delegate* handler);

    // Calls the handler with the transform when one is subscribed.
    static void SendReapplyDrivenProperties(RectTransform* driven);
};
} // namespace TevraEngine
