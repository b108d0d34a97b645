#pragma once
// TevraEngine.ScriptingUtility: the start-up probe the engine calls to learn that script code
// runs at all.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct ScriptingUtility : osk::Object
{
    OSK_CLASS(osk::Object);
    static bool IsManagedCodeWorking();
};
} // namespace TevraEngine
