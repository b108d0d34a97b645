#pragma once
// Calling script methods from native code, boxing, casts and delegates.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
// Runs the method on the receiver (an object, or a value type's data; null for static methods)
// with one pointer per argument (the object for references, the value's address otherwise).
// A script exception that escapes is stored in *exception (when given) and the result is null;
// without an exception cell it propagates.
Object* Invoke(const Method* method, void* self, void** args, Object** exception);
// As Invoke, with the arguments as objects: boxed values are unboxed for value parameters, and
// a count that differs from the method's parameter count raises TargetParameterCountException.
Object* InvokeConvertArgs(const Method* method, void* self, Object** args, int32_t count, Object** exception);

// A boxed copy of a value of a value-type class (a null-free copy of the reference for others).
Object* Box(Class* klass, const void* value);
// The object when it is an instance of the class (or implements the interface), else null.
Object* IsInstance(Object* object, const Class* klass);
// The object when it is null or an instance; else raises InvalidCastException.
Object* CastClass(Object* object, const Class* klass);

// Arrays: raise OverflowException for a negative length.
Array* NewArray(Class* elementClass, int64_t length);
// Stores an element of a reference array, through the write barrier; index checked.
void SetArrayElement(Array* array, int64_t index, Object* value);
Object* GetArrayElement(Array* array, int64_t index);

// Delegates: a target and a method, and for combined delegates the list of delegates to call
// in order.
struct Delegate : Object
{
    Object* target;
    const Method* method;
    Array* invocationList; // null for a single delegate
};
OSK_SCRIPT_CLASS(Delegate);

Delegate* NewDelegate(Class* delegateClass, Object* target, const Method* method);
// a then b; either may be null.
Delegate* CombineDelegates(Delegate* a, Delegate* b);
// source without the last run of its targets that matches value's targets (same class, target
// and method): source itself when there is none, null when nothing is left, the one remaining
// delegate when one is.
Delegate* RemoveDelegate(Delegate* source, Delegate* value);
// Calls every target in order; the result is the last call's.
Object* InvokeDelegate(Delegate* delegate, void** args, Object** exception);
} // namespace osk
