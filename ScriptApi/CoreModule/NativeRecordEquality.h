#pragma once
// Equality of script objects that own a native record (a curve, a gradient): with any object,
// null and other run-time classes are unequal without asking the engine; with one of its own
// class, the same object or record is equal, and otherwise the engine compares the two records.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
template <class T, class Typed>
bool EqualsAnyObject(T* self, osk::Object* other, Typed equalsTyped)
{
    if (other == nullptr)
        return false;
    if (other == self)
        return true;
    if (other->klass != self->klass)
        return false;
    return equalsTyped(self, static_cast<T*>(other));
}

template <class T, class Record, class EngineEquals>
bool EqualsRecordOwner(T* self, T* other, Record T::*record, EngineEquals engineEquals)
{
    if (other == nullptr)
        return false;
    if (other == self || self->*record == other->*record)
        return true;
    return engineEquals(self, other->*record);
}
} // namespace TevraEngine
