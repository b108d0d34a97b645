#pragma once
// An event of a script class: a field holding the handlers, called in the order they subscribed.
// Subscribing and unsubscribing replace the handler list whole (the lists are immutable
// delegates), so a handler that subscribes or unsubscribes during a raise changes the next
// raise, not the one under way.
//
//   struct Tower : osk::Object { OSK_CLASS(osk::Object); osk::Event<int32_t> damaged; ... };
//   tower->damaged.Subscribe<&Hud::OnDamaged>(hud);   // a declared method of the handler's class
//   tower->damaged.Raise(25);
//   tower->damaged.Unsubscribe<&Hud::OnDamaged>(hud);
//
// Script delegates subscribe as they are (Subscribe(Delegate*)). Handlers are called as script
// methods: an exception a handler raises leaves Raise, and the handlers after it do not run.
#include <type_traits>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
namespace detail
{
// The method record of each declared function (ClassDeclaration.h), for event handlers and
// virtual calls.
template <auto F>
inline const Method* g_DeclaredMethod = nullptr;

// The method record a handler subscribes with: the function's declaration.
template <auto F>
const Method* HandlerMethod()
{
    const Method* method = g_DeclaredMethod<F>;
    if (method == nullptr)
        RaiseSystemException("ArgumentException", "an event handler must be a declared method");
    return method;
}

template <class A>
void* ArgumentPointer(A& value)
{
    if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Object, std::remove_pointer_t<A>>)
        return value;
    else
        return const_cast<void*>(static_cast<const void*>(&value));
}
} // namespace detail

template <class... A>
class Event
{
public:
    template <auto F, class T>
    void Subscribe(T* target)
    {
        Subscribe(Handler<F>(target));
    }
    template <auto F>
    void Subscribe()
    {
        Subscribe(Handler<F>(nullptr));
    }
    void Subscribe(Delegate* handler)
    {
        if (handler != nullptr)
            m_Handlers = CombineDelegates(m_Handlers, Uniform(handler));
    }

    // Removes the last subscription of that handler; nothing when it is not subscribed.
    template <auto F, class T>
    void Unsubscribe(T* target)
    {
        Unsubscribe(Handler<F>(target));
    }
    template <auto F>
    void Unsubscribe()
    {
        Unsubscribe(Handler<F>(nullptr));
    }
    void Unsubscribe(Delegate* handler)
    {
        if (handler != nullptr && m_Handlers != nullptr)
            m_Handlers = RemoveDelegate(m_Handlers, Uniform(handler));
    }

    bool HasHandlers() const { return m_Handlers != nullptr; }
    void Clear() { m_Handlers = nullptr; }

    // Calls the handlers subscribed when the raise begins.
    void Raise(A... args) const
    {
        Delegate* handlers = m_Handlers;
        if (handlers == nullptr)
            return;
        void* pointers[sizeof...(A) + 1] = {detail::ArgumentPointer(args)...};
        InvokeDelegate(handlers, pointers, nullptr);
    }

private:
    template <auto F>
    static Delegate* Handler(Object* target)
    {
        return NewDelegate(Corlib().multicastDelegate, target, detail::HandlerMethod<F>());
    }

    // Lists combine delegates of one class: a script delegate of its own class joins as a plain
    // one of the same target and method.
    static Delegate* Uniform(Delegate* handler)
    {
        if (handler->klass == Corlib().multicastDelegate || handler->invocationList != nullptr)
            return handler;
        return NewDelegate(Corlib().multicastDelegate, handler->target, handler->method);
    }

    Ref<Delegate> m_Handlers;
};
} // namespace osk
