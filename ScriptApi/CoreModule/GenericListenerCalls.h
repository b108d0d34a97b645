#pragma once
// The generic listener calls of TevraEngine.Events: ListenerAction<T0> to
// ListenerAction<T0,T1,T2,T3>, the calls ActionListenerCall<T0> to
// ActionListenerCall<T0,T1,T2,T3> that own one such delegate, and BoundArgumentCall<T>, a
// one-argument call that always passes the argument it was made with. One native layout serves
// every instance; the argument classes come from the instance's class.
//
//   osk::Class* callClass = Events::GetActionListenerCallClass({osk::Corlib().int32});
//   auto* call = static_cast<Events::ActionListenerCallOf*>(osk::AllocateObject(callClass));
//   Events::ActionListenerCallOf::Ctor(call, target, methodInfo);
#include <cstdint>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ListenerCall.h"

namespace TevraEngine
{
namespace Events
{
// The largest number of arguments of a listener.
inline constexpr int kMaximumListenerArguments = 4;

// ListenerAction<T0..>: one to four arguments (arguments.size()), no result.
osk::Class* GetListenerActionClass(const std::vector<osk::Class*>& arguments);
// ActionListenerCall<T0..> for one to four argument classes.
osk::Class* GetActionListenerCallClass(const std::vector<osk::Class*>& arguments);
osk::Class* GetBoundArgumentCallClass(osk::Class* argument);
// The open definitions, by argument count (1 to 4).
osk::Class* GetListenerActionDefinition(int count);
osk::Class* GetActionListenerCallDefinition(int count);
osk::Class* GetBoundArgumentCallDefinition();

// ListenerAction<T0..>: a delegate of one to four arguments and no result.
struct ListenerActionOf : osk::MulticastDelegate
{
    OSK_GENERIC_CLASS(osk::MulticastDelegate);
    static void Invoke(ListenerActionOf* self, osk::TypeArguments arguments);
};

// ActionListenerCall<T0..>: the action, a ListenerAction of the same arguments.
struct ActionListenerCallOf : ListenerCall
{
    OSK_GENERIC_CLASS(ListenerCall);
    osk::Ref<osk::Delegate> m_Action;

    // The base check, then a delegate of the call's action class bound to the target and method
    // (osk::CreateDelegate; binding failures raise there), combined into the empty field.
    static void Ctor(ActionListenerCallOf* self, osk::Object* target, osk::Object* method);
    // The plain base constructor, then the action combined into the empty field.
    static void CtorFromAction(ActionListenerCallOf* self, osk::Delegate* action);
    // The field's add and remove accessors (compare-and-swap against the value read).
    static void AddAction(ActionListenerCallOf* self, osk::Delegate* action);
    static void RemoveAction(ActionListenerCallOf* self, osk::Delegate* action);
    // The array form: exactly one element per argument, each checked against its class
    // (CheckArgumentType) before the call, then unboxed or cast.
    static void InvokeWithArguments(ActionListenerCallOf* self, osk::Array* arguments);
    // The typed form, with the runtime's argument pointers (the object for references, the
    // value's address otherwise); virtual, so a bound-argument call passes its own argument.
    static void InvokeTyped(ActionListenerCallOf* self, void** arguments);
    static bool Matches(ActionListenerCallOf* self, osk::Object* target, osk::Object* method);
};

// BoundArgumentCall<T>: the stored argument, a value of T (a reference, or up to eight bytes).
struct BoundArgumentCall : ActionListenerCallOf
{
    OSK_GENERIC_CLASS(ActionListenerCallOf);
    uint64_t m_Argument;

    // target is a TevraEngine.Object; argument is the runtime's pointer to a T.
    static void Ctor(BoundArgumentCall* self, osk::Object* target, osk::Object* method, void* argument);
};

// A new call of the instance class made from target and method (its constructor run).
ActionListenerCallOf* NewActionListenerCall(osk::Class* callClass, osk::Object* target, osk::Object* method);
ActionListenerCallOf* NewActionListenerCallFromAction(osk::Class* callClass, osk::Delegate* action);
} // namespace Events
} // namespace TevraEngine
