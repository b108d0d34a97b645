#pragma once
// The native record of a script object that owns one without being an engine object (curves,
// gradients, culling groups): the pointer in its first field, right after the object header.
//
//   AnimationCurve& curve = *NativeRecordOrThrow<AnimationCurve>(self);
#include <cstddef>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/Scripting.h"

// The record pointer of the object; null for a null object.
inline void* GetNativeRecord(osk::Object* self)
{
    return self != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + osk::kObjectHeaderSize)
                           : nullptr;
}

// The record of an instance method's receiver: a null receiver or one without record raises
// System.ArgumentNullException for "_tevra_self".
template <class T>
T* NativeRecordOrThrow(osk::Object* self)
{
    void* record = GetNativeRecord(self);
    if (record == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_tevra_self"));
    return static_cast<T*>(record);
}
