/*
 * Implements listener calls whose argument types are known only from the instance's class, so one
 * native body serves one to four arguments. A constructor builds or receives a delegate, and
 * AddAction stores it in m_Action by compare-and-swap. Invocations arrive as an object array or as
 * raw argument pointers; the array form checks and converts its elements first, and the call then
 * goes to m_Action through osk::InvokeDelegate. A bound-argument call replaces whatever arrives
 * with its stored argument. The declaration functions register these bodies for each argument
 * count.
 */
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include <atomic>
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
// The list belongs to the class and is returned by reference, without a copy. Its order is the
// order of the listener's parameters: a call on an int and a string gives those two classes at 0
// and 1.
const std::vector<osk::Class*>& ArgumentsOf(const osk::Object* call)
{
    return call->klass->genericArguments;
}

// The delegate class of a call instance: ListenerAction of the same arguments.
osk::Class* ActionClassOf(const osk::Class* callClass)
{
    const osk::Class* instance = callClass;
    // A bound-argument call is an ActionListenerCall<T> of its argument.
    if (instance->genericClass == GetBoundArgumentCallDefinition())
        instance = instance->parent;
    // The length of the list picks the definition, so two argument classes give an instance of
    // ListenerAction`2.
    return GetListenerActionClass(instance->genericArguments);
}

// The typed Invoke a call class declares: the one taking its type arguments (declared last, after
// the array form).
const osk::Method* FindTypedInvoke(const osk::Class* callClass)
{
    const osk::Method* typed = nullptr;
    for (const osk::Method* method : callClass->methods)
    {
        // The count alone cannot tell the forms apart when there is one type argument, because the
        // array form also takes one parameter; hence the comparison of classes below.
        if (std::strcmp(method->name, "Invoke") != 0 || method->parameters.size() != callClass->genericArguments.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < method->parameters.size() && same; ++i)
            same = method->parameters[i].type->klass == callClass->genericArguments[i];
        // The search goes on after a match so that the last one wins. For a call whose single
        // argument is itself an object array, both Invoke forms match, and the later declaration
        // is the typed one. Without a match the result is null.
        if (same)
            typed = method;
    }
    return typed;
}

// Each round computes the new delegate from the value last seen and stores it only if the field
// still holds that value. Say two threads add A and B to an empty field and A gets in first: the
// other swap fails, seen becomes A, and the next round stores A combined with B. A plain read and
// write could lose one of them.
void StoreAction(ActionListenerCallOf* self, osk::Delegate* (*change)(osk::Delegate*, osk::Delegate*),
                 osk::Delegate* action)
{
    osk::Class* actionClass = ActionClassOf(self->klass);
    std::atomic_ref<osk::Delegate*> field(*self->m_Action.Slot());
    osk::Delegate* seen = field.load();
    for (;;)
    {
        // change yields a plain Delegate; the cast comes before the swap, so a delegate of the
        // wrong class raises while the field is still untouched.
        osk::Delegate* changed = static_cast<osk::Delegate*>(osk::CastClass(change(seen, action), actionClass));
        // The weak form may also fail when the value has not changed; that costs another round of
        // the loop and nothing else.
        if (field.compare_exchange_weak(seen, changed))
        {
            // The swap writes the raw slot through atomic_ref, so the collector has to be told of
            // the new reference separately.
            osk::WriteBarrier(self->m_Action.Slot(), changed);
            return;
        }
    }
}

// When MayInvoke refuses, the call ends quietly without an error from here. The null last argument
// is the result slot, as a listener action returns nothing.
void CallAction(ActionListenerCallOf* self, void** arguments)
{
    if (ListenerCall::MayInvoke(self->m_Action))
        osk::InvokeDelegate(self->m_Action, arguments, nullptr);
}

// The runtime's pointer to the stored argument: the object for a reference, else its address.
void* StoredArgumentPointer(BoundArgumentCall* self)
{
    // For an int argument the result is the address of m_Argument, which lies inside the call
    // object and is good only as long as that object is. For a string it is the string object
    // itself.
    osk::Class* argument = ArgumentsOf(self)[0];
    if (argument->valueType)
        return &self->m_Argument;
    // The word holds the reference itself; it is read as the pointer it was stored as.
    osk::Object* object = nullptr;
    std::memcpy(&object, &self->m_Argument, sizeof(object));
    return object;
}

// The classes members of an instance name.
osk::Class* ActionOfTheArguments()
{
    // Reads the type arguments of the instance being declared, so it has a meaning only while a
    // declaration is under way.
    return GetListenerActionClass(osk::TypeArgumentsBeingDeclared());
}
osk::Class* EngineObjectClass()
{
    return TevraEngine::Object::GetClass();
}

// A bound argument is stored in eight bytes.
bool FitsBoundArgument(const osk::Class* argument)
{
    // The limit concerns values only: a reference passes whatever the size of its object, an
    // eight-byte value passes, and a struct of three floats, twelve bytes, does not.
    return argument != nullptr && (!argument->valueType || argument->valueSize <= sizeof(uint64_t));
}
// Gives m_Argument its type and also guards its size: a value that is too large raises here, so
// the memcpy in BoundArgumentCall::Ctor can copy valueSize bytes without running past the field.
osk::Class* BoundArgumentClass()
{
    osk::Class* argument = osk::TypeArgument<0>();
    if (!FitsBoundArgument(argument))
        osk::RaiseSystemException("NotSupportedException", "A bound argument is a reference or a value of at most "
                                                           "eight bytes.");
    return argument;
}

// The script entries of the instance classes.
void InvokeTypedEntry(ActionListenerCallOf* self, osk::TypeArguments arguments)
{
    CallAction(self, arguments.values);
}
void BoundCtorEntry(BoundArgumentCall* self, osk::Object* target, osk::Object* method, osk::TypeArguments argument)
{
    BoundArgumentCall::Ctor(self, target, method, argument.values[0]);
}
// Both invoke forms ignore what they are given: the call delivers the argument it was made with.
void BoundInvoke(BoundArgumentCall* self)
{
    void* arguments[] = {StoredArgumentPointer(self)};
    CallAction(self, arguments);
}
void BoundInvokeArray(BoundArgumentCall* self, osk::Array*)
{
    BoundInvoke(self);
}
void BoundInvokeTyped(BoundArgumentCall* self, osk::TypeArguments)
{
    BoundInvoke(self);
}

void DeclareListenerAction(osk::Declaration<ListenerActionOf>& d)
{
    d.Sealed();
    OSK_METHOD(Invoke, osk::kReceiverFirst, osk::kVirtual);
}

void DeclareActionListenerCall(osk::Declaration<ActionListenerCallOf>& d)
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    using osk::Param;
    OSK_FIELD(m_Action, osk::kPrivate, osk::TypeIs(&ActionOfTheArguments));
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst, "target", Param("method", &osk::GetMethodInfoClass));
    OSK_METHOD_NAMED(".ctor", CtorFromAction, kReceiverFirst, Param("action", &ActionOfTheArguments));
    OSK_METHOD_NAMED("add_Action", AddAction, kReceiverFirst, Param("value", &ActionOfTheArguments));
    OSK_METHOD_NAMED("remove_Action", RemoveAction, kReceiverFirst, Param("value", &ActionOfTheArguments));
    OSK_METHOD_NAMED("Invoke", InvokeWithArguments, kReceiverFirst, kVirtual, Param("args", &osk::ObjectArrayClass));
    OSK_METHOD(Matches, kReceiverFirst, kVirtual, "target", Param("method", &osk::GetMethodInfoClass));
    // Must stay below the array form, because FindTypedInvoke takes the last Invoke that matches.
    d.Method<&InvokeTypedEntry>("Invoke", kReceiverFirst, kVirtual);
}

// Both Invoke forms are declared virtual again so that they override those of the parent call.
// InvokeTyped relies on this to reach the stored argument.
void DeclareBoundArgumentCall(osk::Declaration<BoundArgumentCall>& d)
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    using osk::Param;
    OSK_FIELD(m_Argument, osk::kPrivate, osk::TypeIs(&BoundArgumentClass));
    d.Method<&BoundCtorEntry>(".ctor", kReceiverFirst, Param("target", &EngineObjectClass),
                              Param("method", &osk::GetMethodInfoClass), "argument");
    d.Method<&BoundInvokeArray>("Invoke", kReceiverFirst, kVirtual, Param("args", &osk::ObjectArrayClass));
    d.Method<&BoundInvokeTyped>("Invoke", kReceiverFirst, kVirtual);
}
} // namespace

// The number is the count of type arguments and agrees with the suffix of the script name. A
// larger count would also need a larger kMaximumListenerArguments, which sizes the pointer array
// in InvokeWithArguments.
OSK_DEFINE_GENERIC_CLASS(ListenerActionOf, 1, "ListenerAction`1", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareListenerAction)
OSK_DEFINE_GENERIC_CLASS(ListenerActionOf, 2, "ListenerAction`2", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareListenerAction)
OSK_DEFINE_GENERIC_CLASS(ListenerActionOf, 3, "ListenerAction`3", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareListenerAction)
OSK_DEFINE_GENERIC_CLASS(ListenerActionOf, 4, "ListenerAction`4", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareListenerAction)
OSK_DEFINE_GENERIC_CLASS(ActionListenerCallOf, 1, "ActionListenerCall`1", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareActionListenerCall)
OSK_DEFINE_GENERIC_CLASS(ActionListenerCallOf, 2, "ActionListenerCall`2", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareActionListenerCall)
OSK_DEFINE_GENERIC_CLASS(ActionListenerCallOf, 3, "ActionListenerCall`3", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareActionListenerCall)
OSK_DEFINE_GENERIC_CLASS(ActionListenerCallOf, 4, "ActionListenerCall`4", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareActionListenerCall)
OSK_DEFINE_GENERIC_CLASS(BoundArgumentCall, 1, "BoundArgumentCall`1", kCoreModuleImageName, "TevraEngine.Events",
                         DeclareBoundArgumentCall)

osk::Class* GetListenerActionDefinition(int count)
{
    // The test comes before the cast to size_t, where a negative count would turn into a huge one.
    return count >= 1 ? osk::GenericDefinitionOf<ListenerActionOf>(static_cast<size_t>(count)) : nullptr;
}

osk::Class* GetActionListenerCallDefinition(int count)
{
    return count >= 1 ? osk::GenericDefinitionOf<ActionListenerCallOf>(static_cast<size_t>(count)) : nullptr;
}

osk::Class* GetBoundArgumentCallDefinition()
{
    return osk::GenericDefinitionOf<BoundArgumentCall>(1);
}

osk::Class* GetListenerActionClass(const std::vector<osk::Class*>& arguments)
{
    return osk::MakeGenericClass(GetListenerActionDefinition(static_cast<int>(arguments.size())), arguments);
}

osk::Class* GetActionListenerCallClass(const std::vector<osk::Class*>& arguments)
{
    return osk::MakeGenericClass(GetActionListenerCallDefinition(static_cast<int>(arguments.size())), arguments);
}

osk::Class* GetBoundArgumentCallClass(osk::Class* argument)
{
    return osk::MakeGenericClass(GetBoundArgumentCallDefinition(), {argument});
}

void ListenerActionOf::Invoke(ListenerActionOf* self, osk::TypeArguments arguments)
{
    osk::InvokeDelegate(self, arguments.values, nullptr);
}

// The object must come from AllocateObject, since its klass decides which delegate class is
// created. The base constructor runs first, so its check precedes the binding.
void ActionListenerCallOf::Ctor(ActionListenerCallOf* self, osk::Object* target, osk::Object* method)
{
    ListenerCall::Ctor(self, target, method);
    AddAction(self, osk::CreateDelegate(ActionClassOf(self->klass), target, osk::GetMethodOfMethodInfo(method)));
}

// The action's class is not checked here; the cast in StoreAction does that.
void ActionListenerCallOf::CtorFromAction(ActionListenerCallOf* self, osk::Delegate* action)
{
    ListenerCall::Ctor(self);
    AddAction(self, action);
}

void ActionListenerCallOf::AddAction(ActionListenerCallOf* self, osk::Delegate* action)
{
    StoreAction(self, &osk::CombineDelegates, action);
}

void ActionListenerCallOf::RemoveAction(ActionListenerCallOf* self, osk::Delegate* action)
{
    StoreAction(self, &osk::RemoveDelegate, action);
}

// All checks on the array come before MayInvoke, so a wrong count or type raises even if the
// listener would not have been called.
void ActionListenerCallOf::InvokeWithArguments(ActionListenerCallOf* self, osk::Array* arguments)
{
    const std::vector<osk::Class*>& classes = ArgumentsOf(self);
    NullChecked(arguments);
    if (arguments->length != classes.size())
        RaiseArgumentException("The number of arguments passed does not match the number the listener takes.");
    osk::Object** elements = osk::ArrayElements<osk::Object*>(arguments);
    for (size_t i = 0; i < classes.size(); ++i)
        ListenerCall::CheckArgumentType(classes[i], elements[i]);
    if (!ListenerCall::MayInvoke(self->m_Action))
        return;
    void* converted[kMaximumListenerArguments] = {};
    for (size_t i = 0; i < classes.size(); ++i)
    {
        osk::Object* element = elements[i];
        if (classes[i]->valueType)
        {
            // CheckArgumentType is followed by an exact comparison, because the unboxed bytes are
            // used as a value of precisely this class; a boxed long is refused where an int is
            // expected. NullChecked covers a null element, which has no value to unbox.
            if (NullChecked(element)->klass != classes[i])
                osk::RaiseInvalidCastException(element, classes[i]);
            converted[i] = osk::Unbox(element);
        }
        else
            converted[i] = osk::CastClass(element, classes[i]);
    }
    osk::InvokeDelegate(self->m_Action, converted, nullptr);
}

// For a BoundArgumentCall of int, the loop steps up to ActionListenerCall of int and finds the
// typed Invoke there; GetVirtualMethod then maps it to the override of the bound class, which
// passes the stored argument. For a plain call the loop does not move.
void ActionListenerCallOf::InvokeTyped(ActionListenerCallOf* self, void** arguments)
{
    // Through the class: a bound-argument call overrides the typed form.
    const osk::Class* callClass = NullChecked(self)->klass;
    const osk::Class* declaring = callClass;
    while (declaring != nullptr && declaring->genericClass == GetBoundArgumentCallDefinition())
        declaring = declaring->parent;
    osk::Invoke(osk::GetVirtualMethod(callClass, FindTypedInvoke(declaring)), self, arguments, nullptr);
}

bool ActionListenerCallOf::Matches(ActionListenerCallOf* self, osk::Object* target, osk::Object* method)
{
    return ListenerCall::ActionMatches(self->m_Action, target, method);
}

// argument is the address of the value for a value type but the object itself for a reference,
// matching what StoredArgumentPointer later hands out. The parent constructor runs first, so a
// failed binding raises before anything is stored. The reference goes through osk::StoreReference
// because the field is a bare uint64_t, and a plain copy would not tell the collector about it.
void BoundArgumentCall::Ctor(BoundArgumentCall* self, osk::Object* target, osk::Object* method, void* argument)
{
    ActionListenerCallOf::Ctor(self, target, method);
    osk::Class* argumentClass = ArgumentsOf(self)[0];
    if (argumentClass->valueType)
        std::memcpy(&self->m_Argument, argument, argumentClass->valueSize);
    else
        osk::StoreReference(reinterpret_cast<osk::Object**>(&self->m_Argument), static_cast<osk::Object*>(argument));
}

// Allocation comes first, as the constructor reads the object's class. Only the
// ActionListenerCallOf constructor runs, so m_Argument is not set on this path; a bound call needs
// BoundArgumentCall::Ctor.
ActionListenerCallOf* NewActionListenerCall(osk::Class* callClass, osk::Object* target, osk::Object* method)
{
    ActionListenerCallOf* call = static_cast<ActionListenerCallOf*>(osk::AllocateObject(callClass));
    ActionListenerCallOf::Ctor(call, target, method);
    return call;
}

ActionListenerCallOf* NewActionListenerCallFromAction(osk::Class* callClass, osk::Delegate* action)
{
    ActionListenerCallOf* call = static_cast<ActionListenerCallOf*>(osk::AllocateObject(callClass));
    ActionListenerCallOf::CtorFromAction(call, action);
    return call;
}

} // namespace Events
} // namespace TevraEngine
