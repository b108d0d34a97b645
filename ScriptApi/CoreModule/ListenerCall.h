#pragma once
// TevraEngine.Events listener calls: every listener of an engine event, stored with the event's
// data or added by script code, becomes a call object owning one delegate bound to a target and
// a method. A call skips its delegate when the target is an engine object that has been
// destroyed, and can tell whether it was made for a given target and method.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
namespace Events
{
// The listener delegate without arguments.
struct ListenerAction : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
    static void Invoke(ListenerAction* self);
};

// The abstract call: Invoke with an argument array and Matches are its virtual operations.
struct ListenerCall : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Ctor(ListenerCall* self);
    // Checks both (ArgumentNullException naming the first missing one) and keeps neither.
    static void Ctor(ListenerCall* self, osk::Object* target, osk::Object* method);

    // The call's own forms, through its class.
    static void Invoke(ListenerCall* self, osk::Array* arguments);
    static bool Matches(ListenerCall* self, osk::Object* target, osk::Object* method);

    // False only for a delegate whose target is an engine object no longer alive; a null
    // delegate raises NullReferenceException.
    static bool MayInvoke(osk::Delegate* action);
    // CheckArgumentType<T>: a null argument or an instance of expected passes; anything else
    // raises ArgumentException naming the argument's class and the expected one.
    static void CheckArgumentType(osk::Class* expected, osk::Object* argument);
    // Whether an action was made for the target (the same object) and the method (the method
    // itself, or the one the target's class runs for it); a null action raises
    // NullReferenceException.
    static bool ActionMatches(osk::Delegate* action, osk::Object* target, osk::Object* method);
};

// A call of a listener without arguments; the arguments an event passes are ignored.
struct ActionListenerCall : ListenerCall
{
    OSK_CLASS(ListenerCall);
    osk::Ref<ListenerAction> m_Action;

    // Binds a new ListenerAction to the target and method (an instance method without
    // parameters; another raises ArgumentException).
    static void Ctor(ActionListenerCall* self, osk::Object* target, osk::Object* method);
    // A call of an action made by script code (a null action leaves the field null).
    static void CtorFromAction(ActionListenerCall* self, ListenerAction* action);
    static void Invoke(ActionListenerCall* self);
    static void InvokeWithArguments(ActionListenerCall* self, osk::Array* arguments);
    static bool Matches(ActionListenerCall* self, osk::Object* target, osk::Object* method);
};
} // namespace Events
} // namespace TevraEngine
