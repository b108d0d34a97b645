#pragma once
// The steps every compiled method of the engine's script classes is built from, in the order a
// method performs them: its metadata initialised on first entry, static-constructor checks, null
// checks, internal calls resolved by their full signature on first use, and script exceptions.
//
//   int32_t GameObject::get_layer(GameObject* self)
//   {
//       static InternalCall<int32_t (*)(osk::Object*)> s_GetLayer("TevraEngine.GameObject::get_layer()");
//       return s_GetLayer.Resolve()(self);
//   }
//
// Slots and flags start empty when the program starts and only ever change from empty to their
// final value: two threads entering for the first time at once both resolve and store the same
// thing, which is harmless.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace TevraEngine
{
// An internal call as compiled methods reach it: its full signature, the only name of it the
// program carries, and its slot, shared by every method that makes the call. The slot keeps the
// engine function once resolved and stays empty after a failed resolution, so that the next
// call tries again (and raises MissingMethodException with the signature again).
//
// The declared function type is the body's own, parameter for parameter: engine objects,
// System.Object, System.Type and delegates as osk::Object*, strings as osk::String*, arrays as
// osk::Array*, System.Boolean as InternalBool, System.IntPtr as void*, values by address as
// void* (the body writes them) or const void* (it reads them). Resolution compares it with the
// type the body was registered with and refuses another, so no call is ever made through a
// pointer of the wrong type; each declaration joins a list so that a test can check them all.
class InternalCallDeclaration
{
public:
    InternalCallDeclaration(const char* signature, osk::InternalCallType type);
    InternalCallDeclaration(const InternalCallDeclaration&) = delete;
    InternalCallDeclaration& operator=(const InternalCallDeclaration&) = delete;

    bool IsResolved() const { return m_Slot.load(std::memory_order_acquire) != nullptr; }
    const char* GetSignature() const { return m_Signature; }
    osk::InternalCallType GetType() const { return m_Type; }
    const InternalCallDeclaration* GetNext() const { return m_Next; }

    // Every declaration constructed so far, most recent first (those of namespace scope are all
    // there once the program runs; those of function scope after their first use).
    static const InternalCallDeclaration* GetFirst();
    // Empties every slot, so that the next call resolves again: for tests that register their
    // own bodies under a name and put the build's back afterwards.
    static void ForgetAllResolutions();

protected:
    std::atomic<const void*> m_Slot{nullptr};
    const char* m_Signature;
    osk::InternalCallType m_Type;
    InternalCallDeclaration* m_Next = nullptr;
};

template <class Function>
class InternalCall : public InternalCallDeclaration
{
public:
    explicit InternalCall(const char* signature) : InternalCallDeclaration(signature, &typeid(Function)) {}

    // The engine function: from the slot, or resolved now by the signature (the runtime tries
    // the whole signature, then the name before "(").
    Function Resolve() { return osk::ResolveInternalCallCached<Function>(m_Slot, m_Signature); }
};

// System.Boolean as it crosses to and from the engine: a 32-bit 0 or 1.
typedef int32_t InternalBool;
inline InternalBool ToInternalBool(bool value)
{
    return value ? 1 : 0;
}

// A class a method uses, found by its image, namespace and name when the method first runs.
struct ClassUsage
{
    const char* imageName;
    const char* namespaze;
    const char* name;
    osk::Class** klass;
};

// The metadata of one method: its usages and the flag that says they are resolved (bit 0).
// Methods that use no metadata (plain forwards of internal calls) have none.
class MethodMetadata
{
public:
    constexpr MethodMetadata(const ClassUsage* usages, size_t count) : m_Usages(usages), m_Count(count) {}
    MethodMetadata(const MethodMetadata&) = delete;
    MethodMetadata& operator=(const MethodMetadata&) = delete;

    // Resolves the usages unless they are; a class that no image defines raises
    // TypeLoadException and leaves the flag clear.
    void Initialize()
    {
        if ((m_Flag.load(std::memory_order_acquire) & 1) == 0)
            InitializeSlow();
    }
    bool IsInitialized() const { return (m_Flag.load(std::memory_order_acquire) & 1) != 0; }

private:
    void InitializeSlow();

    std::atomic<uint8_t> m_Flag{0};
    const ClassUsage* m_Usages;
    size_t m_Count;
};

// The static-constructor check made before a static field is read or written and before a
// constructor or static method of a class that demands it is called: runs the class's static
// constructor unless it has finished (the runtime serialises it). Repeated at every such point.
inline void RunClassConstructorCheck(osk::Class* klass)
{
    if (klass->classConstructor != nullptr && klass->constructorState.load(std::memory_order_acquire) != 2)
        osk::RunClassConstructor(klass);
}

// The null check made before calling through, reading a field through or indexing a reference
// that is not `this`: a null reference raises NullReferenceException (without message).
template <class T>
inline T* NullChecked(T* reference)
{
    if (reference == nullptr)
        osk::RaiseNullReferenceException();
    return reference;
}

// The reflection type object of a class taken from a generic context; a null class gives null.
// The class is initialised first.
osk::Object* TypeObjectFromHandle(osk::Class* klass);
// The class of a reflection type object; null for null.
osk::Class* ClassFromTypeObject(osk::Object* type);

// Casts of generic instances. The conditional cast gives null for an object of another class;
// the strict cast returns null for null, the object when it is an instance, and otherwise raises
// InvalidCastException naming both classes.
template <class T>
inline T* ConditionalCast(osk::Object* object)
{
    return static_cast<T*>(osk::IsInstance(object, T::GetClass()));
}
template <class T>
inline T* StrictCast(osk::Object* object)
{
    return static_cast<T*>(osk::CastClass(object, T::GetClass()));
}

// Script exceptions raised by script code: made, given their message (and parameter name where
// the constructor takes one), and raised with the stack trace of the calling thread.
[[noreturn]] void RaiseArgumentException(const char* message, const char* parameterName = nullptr);
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
// The null-reference exception with a message, distinct from a null check's.
[[noreturn]] void RaiseNullReferenceExceptionWithMessage(const char* message);
// The engine's own script exception (TevraEngine.TevraException, result code 0x80004003).
[[noreturn]] void RaiseTevraException(const char* message);
} // namespace TevraEngine
