#pragma once
// Values that script code passes by address ("_Injected" calls): read into the engine's own type,
// or written back whole. A null address raises System.NullReferenceException, as a script would
// on a null reference.
//
//   const Vector3f position = ReadScriptValue<Vector3f>(positionArgument);
//   WriteScriptValue(result, camera.ScreenToWorldPoint(position));
#include <cstring>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptException.h"

template <class T>
T ReadScriptValue(const void* address)
{
    static_assert(std::is_trivially_copyable_v<T>, "script values are copied as bytes");
    if (address == nullptr)
        osk::RaiseNullReferenceException();
    T value;
    std::memcpy(static_cast<void*>(&value), address, sizeof(value));
    return value;
}

template <class T>
void WriteScriptValue(void* address, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "script values are copied as bytes");
    if (address == nullptr)
        osk::RaiseNullReferenceException();
    std::memcpy(address, static_cast<const void*>(&value), sizeof(value));
}
