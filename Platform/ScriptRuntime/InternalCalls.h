#pragma once
// Internal calls: native functions that script methods call directly. The engine registers each
// by its name ("Namespace.Class::Method", nested classes joined by "/"); script code resolves
// them by their full signature ("TevraEngine.Transform::get_position_Injected(TevraEngine.Vector3&)")
// on first use, falling back to the name before "(".
//
// A body is called straight through a pointer of the type the script side declares, so the two
// types must be one: calling a function through a pointer of another function type is undefined
// behaviour. The table keeps each body's function type beside it, and resolution refuses a
// declaration of another type before any call is made.
#include <atomic>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace osk
{
// The identity of a body's function type, as the table keeps it.
typedef const std::type_info* InternalCallType;
template <class Function>
inline InternalCallType InternalCallTypeOf()
{
    return &typeid(Function*);
}

void RegisterInternalCall(const char* name, const void* function, InternalCallType type);
template <class Function>
inline void RegisterInternalCall(const char* name, Function* function)
{
    static_assert(std::is_function_v<Function>, "register the body itself, with its own type");
    RegisterInternalCall(name, reinterpret_cast<const void*>(function), InternalCallTypeOf<Function>());
}

// The function for a signature; null when neither the signature nor its name is registered.
const void* FindInternalCall(const char* signature);
// The registered function type for a signature; null when nothing is registered.
InternalCallType FindInternalCallType(const char* signature);
// As FindInternalCall, raising MissingMethodException (with the signature as message) when
// nothing is registered, and (with the signature and both types) when the body registered
// under the name has another function type than the one asked for.
const void* ResolveInternalCall(const char* signature, InternalCallType type);
// Readable text of a function type, for messages and test failures.
std::string DescribeInternalCallType(InternalCallType type);

// The resolution that compiled methods use: the slot keeps the function once found, and stays
// empty after a failed resolution so that the next call tries again.
template <class FunctionPointer>
inline FunctionPointer ResolveInternalCallCached(std::atomic<const void*>& slot, const char* signature)
{
    const void* function = slot.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = ResolveInternalCall(signature, &typeid(FunctionPointer));
        slot.store(function, std::memory_order_release);
    }
    return reinterpret_cast<FunctionPointer>(const_cast<void*>(function));
}
} // namespace osk
