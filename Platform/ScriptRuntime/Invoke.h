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
// Delegate.CreateDelegate(type, target, method): a delegate of the class bound to the target and
// the method, checked against the class's Invoke method. An instance method needs a target that
// is an instance of its class (the delegate calls the target's override); a static method takes
// no target. Parameters must be of the same classes (a reference parameter may take a base of
// the delegate's), and the result too (void for void). Failures raise ArgumentException.
Delegate* CreateDelegate(Class* delegateClass, Object* target, const Method* method);
// a then b; either may be null.
Delegate* CombineDelegates(Delegate* a, Delegate* b);
// Delegate.Remove(source, value): source without the last occurrence of value's invocation
// list (entries equal by class, target and method); null when nothing remains, source itself
// when value does not occur.
Delegate* RemoveDelegate(Delegate* source, Delegate* value);
// Two delegates of one class, target and method (single delegates; a combined one compares its
// whole invocation list).
bool DelegatesEqual(const Delegate* a, const Delegate* b);
// Calls every target in order; the result is the last call's.
Object* InvokeDelegate(Delegate* delegate, void** args, Object** exception);
} // namespace osk
