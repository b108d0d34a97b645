#pragma once
// TevraEngine.Experimental.LowLevel.UpdateFunction: the delegate type of the systems of a player
// loop that scripts install. The engine keeps the delegate of such a system and calls its Invoke
// method once per frame where the system stands in the loop.
#include "Platform/ScriptRuntime/Invoke.h"

namespace TevraEngine
{
struct UpdateFunction
{
    static osk::Class* GetClass();
    // Calls each target of the delegate in order; an exception ends the call and propagates.
    static void Invoke(osk::Delegate* self);
};
} // namespace TevraEngine
