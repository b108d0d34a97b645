#pragma once
// Invoker thunks: the bridge from the runtime's uniform call (receiver, argument pointers) to a
// compiled function with real parameters. References arrive as the objects themselves, by-ref
// parameters (T&) as the address, and everything else as the address of its value.
//
//   int32_t Add(int32_t a, int32_t b);
//   builder.Method("Add", &osk::StaticInvoker<&Add>::Invoke, osk::ByVal(osk::Corlib().int32), {...},
//                  osk::kMethodAttributeStatic | osk::kMethodAttributePublic);
//
//   void Speak(Animal* self, osk::String* words);          // instance: the receiver first
//   builder.Method("Speak", &osk::InstanceInvoker<&Speak>::Invoke, ...);
#include <type_traits>
#include <utility>
#include "Platform/ScriptRuntime/Invoke.h"

namespace osk
{
namespace detail
{
template <class A>
inline A ArgumentFrom(void* pointer)
{
    if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<A>>>)
        return static_cast<A>(pointer);
    else if constexpr (std::is_reference_v<A>)
        return *static_cast<std::remove_reference_t<A>*>(pointer);
    else
        return *static_cast<A*>(pointer);
}

template <class R>
inline Object* ResultOf(const Method* method, R&& value)
{
    using Plain = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (std::is_pointer_v<Plain> && std::is_base_of_v<Object, std::remove_pointer_t<Plain>>)
        return value;
    else
        return Box(method->returnType->klass, &value);
}

template <class R, class... A, size_t... I>
inline Object* CallStatic(R (*function)(A...), const Method* method, void** args, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>)
    {
        function(ArgumentFrom<A>(args[I])...);
        return nullptr;
    }
    else
        return ResultOf<R>(method, function(ArgumentFrom<A>(args[I])...));
}

template <class R, class S, class... A, size_t... I>
inline Object* CallInstance(R (*function)(S, A...), const Method* method, void* self, void** args,
                            std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>)
    {
        function(static_cast<S>(self), ArgumentFrom<A>(args[I])...);
        return nullptr;
    }
    else
        return ResultOf<R>(method, function(static_cast<S>(self), ArgumentFrom<A>(args[I])...));
}

template <class F>
struct Arity;
template <class R, class... A>
struct Arity<R (*)(A...)>
{
    static constexpr size_t value = sizeof...(A);
};
} // namespace detail

template <auto Function>
struct StaticInvoker
{
    static Object* Invoke(const Method* method, void*, void** args)
    {
        return detail::CallStatic(Function, method, args,
                                  std::make_index_sequence<detail::Arity<decltype(Function)>::value>());
    }
};

template <auto Function>
struct InstanceInvoker
{
    static Object* Invoke(const Method* method, void* self, void** args)
    {
        return detail::CallInstance(Function, method, self, args,
                                    std::make_index_sequence<detail::Arity<decltype(Function)>::value - 1>());
    }
};
} // namespace osk
