/*
 * Implements the call objects through which an event reaches its listeners. The base class
 * forwards Invoke and Matches to the override of the object's own class, using the two abstract
 * methods recorded when the class is defined. ActionListenerCall supplies those overrides: it
 * combines its delegate into the action field at construction, asks MayInvoke before running it,
 * and answers Matches by comparing the delegate's target and method.
 */
#include "ScriptApi/CoreModule/ListenerCall.h"
#include <atomic>
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
// The abstract declarations, set by the ListenerCall class definition below; they serve as keys
// for finding the override in an object's class.
const osk::Method* s_InvokeMethod = nullptr;
const osk::Method* s_MatchesMethod = nullptr;

// Searches only the methods listed by the class itself and returns the first with this name,
// without comparing parameters; null when there is none.
const osk::Method* FindDeclared(const osk::Class* klass, const char* name)
{
    for (const osk::Method* method : klass->methods)
    {
        if (std::string_view(method->name) == name)
            return method;
    }
    return nullptr;
}

// The action field's add accessor: combined and stored with a compare-and-swap against the
// value read, again with the value found when another writer came first.
void CombineIntoAction(ActionListenerCall* self, ListenerAction* action)
{
    std::atomic_ref<ListenerAction*> field(*self->m_Action.Slot());
    ListenerAction* seen = field.load();
    for (;;)
    {
        // The combination is made anew on each turn, because seen may have changed since the last
        // one.
        ListenerAction* combined =
            static_cast<ListenerAction*>(osk::CastClass(osk::CombineDelegates(seen, action), ListenerAction::GetClass()));
        // A failed exchange loads the field's present value into seen, so another writer's
        // delegate is kept and combined with. The weak form may also fail without a change, which
        // costs just one more turn.
        if (field.compare_exchange_weak(seen, combined))
        {
            // The atomic exchange writes the slot directly, so the collector has to be told of the
            // new reference separately.
            osk::WriteBarrier(self->m_Action.Slot(), combined);
            return;
        }
    }
}
} // namespace

void ListenerAction::Invoke(ListenerAction* self)
{
    osk::InvokeDelegate(self, nullptr, nullptr);
}

void ListenerCall::Ctor(ListenerCall*) {}

void ListenerCall::Ctor(ListenerCall*, osk::Object* target, osk::Object* method)
{
    if (target == nullptr)
        RaiseArgumentNullException("target");
    if (method == nullptr)
        RaiseArgumentNullException("method");
}

void ListenerCall::Invoke(ListenerCall* self, osk::Array* arguments)
{
    void* args[] = {arguments};
    // For an ActionListenerCall this lookup ends at InvokeWithArguments, which is registered under
    // the script name Invoke.
    osk::Invoke(osk::GetVirtualMethod(NullChecked(self)->klass, s_InvokeMethod), self, args, nullptr);
}

bool ListenerCall::Matches(ListenerCall* self, osk::Object* target, osk::Object* method)
{
    void* args[] = {target, method};
    osk::Object* result =
        osk::Invoke(osk::GetVirtualMethod(NullChecked(self)->klass, s_MatchesMethod), self, args, nullptr);
    // The override's answer comes back as a boxed bool; a null result counts as no match.
    return result != nullptr && *static_cast<const bool*>(osk::Unbox(result));
}

bool ListenerCall::MayInvoke(osk::Delegate* action)
{
    osk::Object* target = NullChecked(action)->target;
    // Without a target object there is no lifetime to test, and a target that is no engine object
    // has no destroyed state either, so both may run.
    if (target == nullptr)
        return true;
    TevraEngine::Object* engineObject =
        static_cast<TevraEngine::Object*>(osk::IsInstance(target, TevraEngine::Object::GetClass()));
    if (engineObject == nullptr)
        return true;
    // The engine's own comparison is needed here: the reference is already known to be non-null,
    // yet a destroyed object still compares equal to null.
    return TevraEngine::Object::op_Inequality(engineObject, nullptr);
}

void ActionListenerCall::Ctor(ActionListenerCall* self, osk::Object* target, osk::Object* method)
{
    // The base constructor comes first so that a null target or method raises
    // ArgumentNullException before the method is unwrapped and bound.
    ListenerCall::Ctor(self, target, method);
    CombineIntoAction(self, static_cast<ListenerAction*>(
                                osk::CreateDelegate(ListenerAction::GetClass(), target, osk::GetMethodOfMethodInfo(method))));
}

void ActionListenerCall::CtorFromAction(ActionListenerCall* self, ListenerAction* action)
{
    ListenerCall::Ctor(self);
    CombineIntoAction(self, action);
}

void ActionListenerCall::Invoke(ActionListenerCall* self)
{
    if (MayInvoke(self->m_Action))
        ListenerAction::Invoke(self->m_Action);
}

void ActionListenerCall::InvokeWithArguments(ActionListenerCall* self, osk::Array*)
{
    Invoke(self);
}

bool ActionListenerCall::Matches(ActionListenerCall* self, osk::Object* target, osk::Object* method)
{
    return ListenerCall::ActionMatches(self->m_Action, target, method);
}

bool ListenerCall::ActionMatches(osk::Delegate* action, osk::Object* target, osk::Object* method)
{
    NullChecked(action);
    if (action->target != target)
        return false;
    const osk::Method* named = osk::GetMethodOfMethodInfo(method);
    // The delegate may hold an override while the caller names the base method. Looking the named
    // method up in the target's class leads to the same override, so the two still match. With a
    // null target only the direct comparison applies.
    return action->method == named ||
           (target != nullptr && named != nullptr && action->method == osk::GetVirtualMethod(target->klass, named));
}

void ListenerCall::CheckArgumentType(osk::Class* expected, osk::Object* argument)
{
    if (argument == nullptr || osk::IsInstance(argument, expected) != nullptr)
        return;
    const std::string message = "The argument is of type " + osk::GetFullName(argument->klass) + " where " +
                                osk::GetFullName(expected) + " was expected.";
    RaiseArgumentException(message.c_str());
}

OSK_DEFINE_CLASS(ListenerAction, kCoreModuleImageName, "TevraEngine.Events")
{
    d.Sealed();
    OSK_METHOD(Invoke, osk::kReceiverFirst, osk::kVirtual);
}

OSK_DEFINE_CLASS(ListenerCall, kCoreModuleImageName, "TevraEngine.Events")
{
    using osk::kReceiverFirst;
    using osk::Param;
    // The casts to these two types pick one of the overloaded Ctor functions for each
    // registration.
    typedef void (*BaseCtor)(ListenerCall*);
    typedef void (*CheckingCtor)(ListenerCall*, osk::Object*, osk::Object*);
    d.Abstract();
    d.Method<static_cast<BaseCtor>(&ListenerCall::Ctor)>(".ctor", kReceiverFirst);
    d.Method<static_cast<CheckingCtor>(&ListenerCall::Ctor)>(".ctor", kReceiverFirst, "target",
                                                              Param("method", &osk::GetMethodInfoClass));
    OSK_ABSTRACT(Invoke, kReceiverFirst, Param("arguments", &osk::ObjectArrayClass));
    OSK_ABSTRACT(Matches, kReceiverFirst, "target", Param("method", &osk::GetMethodInfoClass));
    // Has to follow the two abstract declarations above, since the search goes through the class's
    // method list.
    s_InvokeMethod = FindDeclared(d.Builder().GetClass(), "Invoke");
    s_MatchesMethod = FindDeclared(d.Builder().GetClass(), "Matches");
    OSK_METHOD(MayInvoke, "action");
    // Compiled per argument class: ActionListenerCall<T0> calls it natively.
    OSK_GENERIC_METHOD(CheckArgumentType, void(osk::Object*), "argument");
}

OSK_DEFINE_CLASS(ActionListenerCall, kCoreModuleImageName, "TevraEngine.Events")
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    using osk::Param;
    OSK_FIELD(m_Action, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst, "target", Param("method", &osk::GetMethodInfoClass));
    OSK_METHOD_NAMED(".ctor", CtorFromAction, kReceiverFirst, "action");
    // Scripts see two Invoke overloads: this virtual one overrides the abstract call and drops the
    // array, the next one takes no arguments and is not virtual.
    OSK_METHOD_NAMED("Invoke", InvokeWithArguments, kReceiverFirst, kVirtual,
                     Param("arguments", &osk::ObjectArrayClass));
    OSK_METHOD(Invoke, kReceiverFirst);
    OSK_METHOD(Matches, kReceiverFirst, kVirtual, "target", Param("method", &osk::GetMethodInfoClass));
}
} // namespace Events
} // namespace TevraEngine
