#pragma once
// TevraEngine.Experimental.LowLevel.UpdateFunction: the delegate type of the systems of a player
// loop that scripts install. The engine keeps the delegate of such a system and calls its Invoke
// method once per frame where the system stands in the loop.
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct UpdateFunction : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
    // Calls each target of the delegate in order; an exception ends the call and propagates.
    static void Invoke(osk::Delegate* self);
};
} // namespace TevraEngine
