#pragma once
// TevraEngine.SetupCoroutine: the script code the engine calls to step a coroutine and to call a
// behaviour's method when it holds only the method's name.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct SetupCoroutine : osk::Object
{
    OSK_CLASS(osk::Object);

    // Advances the enumerator (System.Collections.IEnumerator) and stores the result as one byte
    // at the address. A zero address raises ArgumentException before the enumerator runs; a null
    // enumerator raises NullReferenceException.
    static void InvokeMoveNext(osk::Object* enumerator, intptr_t returnValueAddress);
    // Invokes the instance method of that name on the target through the class library's
    // reflection (public and non-public, no statics), with no argument when the argument is null
    // and with exactly it otherwise; returns the method's result. A null target raises
    // NullReferenceException.
    static osk::Object* InvokeMember(osk::Object* behaviour, osk::String* name, osk::Object* variable);
};
} // namespace TevraEngine
