#pragma once
// TevraEngine.SetupCoroutine: the script code the engine calls by name to step a coroutine and to
// call a behaviour's method by name with an argument the engine could not pass itself.
//
//   SetupCoroutine::InvokeMoveNext(enumerator, reinterpret_cast<intptr_t>(&stepped));
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace TevraEngine
{
struct SetupCoroutine : osk::Object
{
    static osk::Class* GetClass();
    // Advances the enumerator and stores whether it moved as one byte at the address; a zero
    // address raises ArgumentException before the enumerator runs.
    static void InvokeMoveNext(osk::Object* enumerator, intptr_t returnValueAddress);
    // Calls the instance method of that name (public or not, found through the target's class and
    // its bases) with no argument for a null argument, else with the one argument.
    static osk::Object* InvokeMember(osk::Object* behaviour, osk::String* name, osk::Object* variable);
};
OSK_SCRIPT_CLASS(SetupCoroutine);
} // namespace TevraEngine
