/*
 * Runs script methods from native code and implements the object operations around them: boxing,
 * type tests, arrays and delegates. Calls funnel into Invoke, which prepares the class and frame
 * before using the method's invoker. The calling functions share one error convention: with an
 * exception pointer, a script exception is stored there and null is returned; without one, it
 * propagates as a C++ exception. Delegates hold either one target and method or a flat list of
 * single delegates, and combining or removing builds a new result instead of changing its inputs.
 */
#include "Platform/ScriptRuntime/Invoke.h"
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
// A null result does not by itself mean failure, since the invoker may return null too; callers
// tell the two apart by *exception.
Object* Invoke(const Method* method, void* self, void** args, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        if (method == nullptr || method->invoker == nullptr)
            RaiseArgumentNullException("method");
        if (!method->IsStatic() && self == nullptr)
            RaiseNullReferenceException();
        // Inside the try block, so a script exception raised by the class constructor reaches the
        // caller in the same way as one from the method.
        RunClassConstructor(method->klass);
        FrameScope frame(method);
        return method->invoker(method, self, args);
    }
    catch (const ScriptException& raised)
    {
        // Exceptions of other C++ types are not caught here and pass through in both modes.
        if (exception == nullptr)
            throw;
        *exception = raised.GetException();
        return nullptr;
    }
}

// Turns an array of objects into the raw pointers that Invoke expects. A value-type parameter gets
// a pointer to the data inside its box, and a by-value reference parameter gets the object itself.
// The arguments are checked first, so a mismatch is reported before the method runs.
Object* InvokeConvertArgs(const Method* method, void* self, Object** args, int32_t count, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        if (method == nullptr)
            RaiseArgumentNullException("method");
        if (count != method->GetParameterCount())
            Raise(CreateException(nullptr, "System.Reflection", "TargetParameterCountException",
                                  "Number of parameters specified does not match the expected number."));
        std::vector<void*> pointers(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const Type* type = method->parameters[static_cast<size_t>(i)].type;
            Object* argument = args[i];
            if (type->klass->valueType && !type->byRef)
            {
                if (argument == nullptr)
                    RaiseArgumentException("A value-type parameter cannot be null.",
                                           method->parameters[static_cast<size_t>(i)].name);
                // An enum and its underlying type are interchangeable, as they have the same
                // layout: an int32 enum parameter takes a boxed int32, and an int32 parameter
                // takes that boxed enum. Two different enums do not match, even over the same
                // underlying type.
                if (argument->klass != type->klass &&
                    !(type->klass->enumType && argument->klass == type->klass->elementClass) &&
                    !(argument->klass->enumType && argument->klass->elementClass == type->klass))
                    RaiseArgumentException("Object type cannot be converted to target type.", nullptr);
                pointers[static_cast<size_t>(i)] = Unbox(argument);
            }
            else if (type->byRef && type->klass->valueType)
                pointers[static_cast<size_t>(i)] = argument != nullptr ? Unbox(argument) : nullptr;
            else
            {
                if (argument != nullptr && !IsSubclassOf(argument->klass, type->klass, true) &&
                    type->klass != Corlib().object)
                    RaiseArgumentException("Object type cannot be converted to target type.", nullptr);
                pointers[static_cast<size_t>(i)] = argument;
            }
        }
        // Passing no exception pointer makes Invoke throw, so the handler below deals with
        // argument errors and method errors alike.
        return Invoke(method, self, pointers.data(), nullptr);
    }
    catch (const ScriptException& raised)
    {
        if (exception == nullptr)
            throw;
        *exception = raised.GetException();
        return nullptr;
    }
}

// For a reference class, value is the address of a reference and that same object is returned. For
// a value type, valueSize bytes are copied into a new object, so later changes to the source do
// not reach the box.
Object* Box(Class* klass, const void* value)
{
    if (klass == nullptr)
        return nullptr;
    if (!klass->valueType)
        return *static_cast<Object* const*>(value);
    Object* box = AllocateObject(klass);
    memcpy(Unbox(box), value, klass->valueSize);
    // A value without references gives the collector nothing to track, so the barrier is skipped.
    if (!klass->pointerFree)
        WriteBarrier(Unbox(box), box);
    return box;
}

// Returns the object itself on success and null otherwise, so a null object is an instance of
// nothing.
Object* IsInstance(Object* object, const Class* klass)
{
    if (object == nullptr || klass == nullptr)
        return nullptr;
    if (IsSubclassOf(object->klass, klass, true))
        return object;
    // Arrays of references are instances of arrays of their elements' bases.
    if (object->klass->IsArray() && klass->IsArray() && object->klass->rank == klass->rank &&
        !object->klass->elementClass->valueType && IsSubclassOf(object->klass->elementClass, klass->elementClass, true))
        return object;
    return nullptr;
}

// Unlike IsInstance, null passes: casting a null reference to a class succeeds and gives null.
Object* CastClass(Object* object, const Class* klass)
{
    if (object == nullptr || IsInstance(object, klass) != nullptr)
        return object;
    RaiseInvalidCastException(object, klass);
}

// Length 0 is valid and gives an array with just its header. Three int64 elements take
// kArrayElementsOffset + 24 bytes.
Array* NewArray(Class* elementClass, int64_t length)
{
    if (length < 0)
        RaiseOverflowException();
    Class* arrayClass = GetArrayClass(elementClass, 1);
    const uint64_t elementSize = elementClass->valueType ? elementClass->valueSize : sizeof(void*);
    // Limits the elements to 2^40 bytes, which for 8-byte elements is 2^37 of them. Dividing the
    // limit instead of multiplying the length keeps the test free of overflow, and the size
    // computed below depends on it. An element size of 0 counts as 1 to avoid dividing by zero.
    if (static_cast<uint64_t>(length) > (UINT64_C(1) << 40) / (elementSize == 0 ? 1 : elementSize))
        RaiseOutOfMemoryException();
    const size_t size = kArrayElementsOffset + static_cast<size_t>(length) * static_cast<size_t>(elementSize);
    Array* array = static_cast<Array*>(AllocateMemory(size, arrayClass->pointerFree));
    array->klass = arrayClass;
    array->length = static_cast<uintptr_t>(length);
    return array;
}

// For arrays of references, since the slot is addressed as an Object*. The value is checked
// against the array's actual element class: an array of strings may be held as an array of
// objects, yet storing another kind of object in it raises. Null fits any such array.
void SetArrayElement(Array* array, int64_t index, Object* value)
{
    if (array == nullptr)
        RaiseNullReferenceException();
    // The negative test comes first, because the cast to unsigned would turn -1 into a huge index.
    if (index < 0 || static_cast<uint64_t>(index) >= array->length)
        RaiseIndexOutOfRangeException();
    Class* elementClass = array->klass->elementClass;
    if (value != nullptr && IsInstance(value, elementClass) == nullptr)
        Raise(CreateException(nullptr, "System", "ArrayTypeMismatchException",
                              "Attempted to access an element as a type incompatible with the array."));
    StoreReference(&ArrayElements<Object*>(array)[index], value);
}

// Like SetArrayElement, expects an array of references. No type test is needed when reading.
Object* GetArrayElement(Array* array, int64_t index)
{
    if (array == nullptr)
        RaiseNullReferenceException();
    if (index < 0 || static_cast<uint64_t>(index) >= array->length)
        RaiseIndexOutOfRangeException();
    return ArrayElements<Object*>(array)[index];
}

// Binds without comparing signatures; CreateDelegate does that before calling here. It does not
// set invocationList, and a null list marks a delegate with a single entry.
Delegate* NewDelegate(Class* delegateClass, Object* target, const Method* method)
{
    if (method == nullptr)
        RaiseArgumentNullException("method");
    if (delegateClass == nullptr || !IsSubclassOf(delegateClass, Corlib().delegate, false))
        RaiseArgumentException("Type must derive from Delegate.", "type");
    Delegate* delegate = static_cast<Delegate*>(AllocateObject(delegateClass));
    StoreReference(&delegate->target, target);
    delegate->method = method;
    return delegate;
}

namespace
{
[[noreturn]] void RaiseSignatureMismatch()
{
    RaiseArgumentException("Cannot bind to the target method because its signature differs from that of the "
                           "delegate type.");
}

// Lets a parameter be more general in the method than in the delegate: a delegate that passes a
// string can bind a method taking an object. Value types must match exactly, because passing one
// as an object would need boxing, and by-ref parameters must match exactly because the method may
// write back through them.
bool Accepts(const Type* delegateType, const Type* methodType)
{
    if (delegateType->klass == methodType->klass)
        return delegateType->byRef == methodType->byRef;
    return !delegateType->byRef && !methodType->byRef && !delegateType->klass->valueType &&
           !methodType->klass->valueType && IsSubclassOf(delegateType->klass, methodType->klass, true);
}

// One level is enough: lists are built by FromEntries from entries that were flattened already, so
// a list holds single delegates and no nested lists. A single delegate contributes itself.
void Flatten(Delegate* delegate, std::vector<Delegate*>& entries)
{
    if (delegate->invocationList == nullptr)
    {
        entries.push_back(delegate);
        return;
    }
    for (uintptr_t i = 0; i < delegate->invocationList->length; ++i)
        entries.push_back(static_cast<Delegate*>(ArrayElements<Object*>(delegate->invocationList)[i]));
}

// Targets are compared by identity, so two equal but distinct objects make different entries.
bool SameEntry(const Delegate* a, const Delegate* b)
{
    return a->klass == b->klass && a->target == b->target && a->method == b->method;
}

// A delegate of the class calling the entries in order: null for none, the entry for one.
Delegate* FromEntries(Class* klass, const std::vector<Delegate*>& entries)
{
    if (entries.empty())
        return nullptr;
    // Returns the existing delegate without allocating, so a list of one entry is not created.
    if (entries.size() == 1)
        return entries[0];
    // Locals of the attached caller keep the entries alive while the list is built.
    Array* list = NewArray(Corlib().delegate, static_cast<int64_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        StoreReference(&ArrayElements<Object*>(list)[i], static_cast<Object*>(entries[i]));
    Delegate* combined = static_cast<Delegate*>(AllocateObject(klass));
    // The combined delegate shows the target and method of its last entry, the one whose result
    // InvokeDelegate returns.
    StoreReference(&combined->target, entries.back()->target);
    combined->method = entries.back()->method;
    StoreReference(&combined->invocationList, list);
    return combined;
}
} // namespace

// Checks run from the delegate type to the parameters, the return type and the target. A mismatch
// raises an ArgumentException, so a returned delegate has a method with an invoker.
Delegate* CreateDelegate(Class* delegateClass, Object* target, const Method* method)
{
    if (delegateClass == nullptr)
        RaiseArgumentNullException("type");
    if (method == nullptr)
        RaiseArgumentNullException("method");
    if (!IsSubclassOf(delegateClass, Corlib().multicastDelegate, false) || delegateClass->IsAbstract())
        RaiseArgumentException("Type must derive from Delegate.", "type");
    const Method* signature = nullptr;
    // The delegate class's instance method named Invoke supplies the signature to compare with.
    for (const Method* candidate : delegateClass->methods)
    {
        if (std::strcmp(candidate->name, "Invoke") == 0 && !candidate->IsStatic())
            signature = candidate;
    }
    if (signature == nullptr || signature->parameters.size() != method->parameters.size())
        RaiseSignatureMismatch();
    for (size_t i = 0; i < method->parameters.size(); ++i)
    {
        if (!Accepts(signature->parameters[i].type, method->parameters[i].type))
            RaiseSignatureMismatch();
    }
    const Class* wanted = signature->returnType->klass;
    const Class* given = method->returnType->klass;
    // The return type varies the opposite way from parameters: a method returning a string serves
    // a delegate that returns an object, but not the reverse. Value types must be identical.
    if (wanted != given && (wanted->valueType || given->valueType || !IsSubclassOf(given, wanted, true)))
        RaiseSignatureMismatch();
    const Method* bound = method;
    if (method->IsStatic())
    {
        // A static method has no use for a target, so passing one counts as a mismatch.
        if (target != nullptr)
            RaiseSignatureMismatch();
    }
    else
    {
        if (target == nullptr || IsInstance(target, method->klass) == nullptr)
            RaiseSignatureMismatch();
        // A virtual or interface method is called as the target implements it.
        bound = GetVirtualMethod(target->klass, method);
    }
    if (bound == nullptr || bound->invoker == nullptr)
        RaiseSignatureMismatch();
    return NewDelegate(delegateClass, target, bound);
}

bool DelegatesEqual(const Delegate* a, const Delegate* b)
{
    // Also covers two nulls, so the next test has to deal with one null at most.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->klass != b->klass)
        return false;
    std::vector<Delegate*> left;
    std::vector<Delegate*> right;
    Flatten(const_cast<Delegate*>(a), left);
    Flatten(const_cast<Delegate*>(b), right);
    // Order matters below: A then B is not equal to B then A.
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (!SameEntry(left[i], right[i]))
            return false;
    }
    return true;
}

// Removes the last run of entries that matches value as a whole and in order. Removing A, B from
// A, B, A, B leaves the first A, B; removing A, C from A, B, C changes nothing. The result is null
// when no entry is left, and the source itself when nothing matches.
Delegate* RemoveDelegate(Delegate* source, Delegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    if (source->klass != value->klass)
        RaiseArgumentException("Delegates must be of the same type.", nullptr);
    std::vector<Delegate*> entries;
    std::vector<Delegate*> removed;
    Flatten(source, entries);
    Flatten(value, removed);
    if (removed.size() > entries.size())
        return source;
    // Tries start positions from the back. With 4 entries and 2 to remove, start begins at 3 and
    // the decrement in the condition makes the first position 2, then 1 and 0. Testing before
    // decrementing ends the loop without the unsigned index wrapping.
    for (size_t start = entries.size() - removed.size() + 1; start-- > 0;)
    {
        bool found = true;
        for (size_t i = 0; i < removed.size() && found; ++i)
            found = SameEntry(entries[start + i], removed[i]);
        if (!found)
            continue;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(start),
                      entries.begin() + static_cast<std::ptrdiff_t>(start + removed.size()));
        return FromEntries(source->klass, entries);
    }
    return source;
}

// The entries of a come before those of b, which sets the calling order. Duplicates are kept, so
// combining a delegate with itself calls its method twice.
Delegate* CombineDelegates(Delegate* a, Delegate* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    if (a->klass != b->klass)
        RaiseArgumentException("Delegates must be of the same type.", nullptr);
    std::vector<Delegate*> entries;
    Flatten(a, entries);
    Flatten(b, entries);
    return FromEntries(a->klass, entries);
}

// Calls the entries in list order and returns the last one's result; earlier results are dropped.
// The same args go to every entry, so a value written through a by-ref argument is seen by the
// entries after it.
Object* InvokeDelegate(Delegate* delegate, void** args, Object** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (delegate == nullptr)
    {
        if (exception != nullptr)
        {
            *exception = CreateNullReferenceException(nullptr);
            return nullptr;
        }
        RaiseNullReferenceException();
    }
    if (delegate->invocationList == nullptr)
        return Invoke(delegate->method, delegate->method->IsStatic() ? nullptr : delegate->target, args, exception);
    Object* result = nullptr;
    Array* list = delegate->invocationList;
    // Combining or removing during the call creates other delegates and leaves this list as it is,
    // so an entry that unsubscribes itself does not disturb the loop.
    for (uintptr_t i = 0; i < list->length; ++i)
    {
        Delegate* entry = static_cast<Delegate*>(ArrayElements<Object*>(list)[i]);
        result = Invoke(entry->method, entry->method->IsStatic() ? nullptr : entry->target, args, exception);
        // The first exception ends the call and the remaining entries do not run. Without an
        // exception pointer, the throw from Invoke has the same effect.
        if (exception != nullptr && *exception != nullptr)
            return nullptr;
    }
    return result;
}
} // namespace osk
