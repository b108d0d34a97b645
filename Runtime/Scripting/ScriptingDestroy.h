#pragma once
// Object.Destroy and Object.DestroyImmediate from scripts.
//
//   Scripting::DestroyObjectFromScripting(enemy->GetInstanceID(), 2.0f);   // in two seconds
//
// Main thread.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

namespace Scripting
{
// Schedules the object's destruction after the delay. With no delay, behaviours stop at once: a
// behaviour is disabled, and a game object's behaviours and those of its direct children are.
// Instance ID 0 or an ID of nothing does nothing.
void DestroyObjectFromScripting(int32_t instanceID, float delay);
// Destroys the object now when the engine's rules allow it (refusals are logged). *exception is
// cleared; nothing here raises.
void DestroyObjectImmediateFromScripting(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exception);
} // namespace Scripting
