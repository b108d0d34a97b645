#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include <atomic>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
constexpr uint16_t kPublic = osk::kMethodAttributePublic;
constexpr uint16_t kVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;

const char* const kArgumentNames[kMaximumListenerArguments] = {"arg0", "arg1", "arg2", "arg3"};

osk::Class* s_ListenerActionDefinitions[kMaximumListenerArguments] = {};
osk::Class* s_CallDefinitions[kMaximumListenerArguments] = {};
osk::Class* s_BoundDefinition = nullptr;

const std::vector<osk::Class*>& ArgumentsOf(const osk::Object* call)
{
    return call->klass->genericArguments;
}

// The delegate class of a call instance: ListenerAction of the same arguments.
osk::Class* ActionClassOf(const osk::Class* callClass)
{
    const osk::Class* instance = callClass;
    // A bound-argument call is an ActionListenerCall<T> of its argument.
    if (instance->genericClass == s_BoundDefinition)
        instance = instance->parent;
    return GetListenerActionClass(instance->genericArguments);
}

// Adds a method whose parameters are only known at run time (one per type argument).
void AddMethod(osk::ClassBuilder& builder, const char* name, osk::InvokerFunction invoker, const osk::Type* result,
               const std::vector<osk::Parameter>& parameters, uint16_t flags)
{
    builder.Method(name, invoker, result, {}, flags);
    builder.GetClass()->methods.back()->parameters = parameters;
}

std::vector<osk::Parameter> TypedParameters(const std::vector<osk::Class*>& arguments)
{
    std::vector<osk::Parameter> parameters;
    for (size_t i = 0; i < arguments.size(); ++i)
        parameters.push_back({kArgumentNames[i], osk::ByVal(arguments[i])});
    return parameters;
}

// The typed Invoke a call class declares: the one taking its type arguments (declared last, after
// the array form).
const osk::Method* FindTypedInvoke(const osk::Class* callClass)
{
    const osk::Method* typed = nullptr;
    for (const osk::Method* method : callClass->methods)
    {
        if (std::strcmp(method->name, "Invoke") != 0 || method->parameters.size() != callClass->genericArguments.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < method->parameters.size() && same; ++i)
            same = method->parameters[i].type->klass == callClass->genericArguments[i];
        if (same)
            typed = method;
    }
    return typed;
}

void StoreAction(ActionListenerCallOf* self, osk::Delegate* (*change)(osk::Delegate*, osk::Delegate*),
                 osk::Delegate* action)
{
    osk::Class* actionClass = ActionClassOf(self->klass);
    std::atomic_ref<osk::Delegate*> field(self->m_Action);
    osk::Delegate* seen = field.load();
    for (;;)
    {
        osk::Delegate* changed = static_cast<osk::Delegate*>(osk::CastClass(change(seen, action), actionClass));
        if (field.compare_exchange_weak(seen, changed))
        {
            osk::WriteBarrier(&self->m_Action, changed);
            return;
        }
    }
}

void CallAction(ActionListenerCallOf* self, void** arguments)
{
    if (ListenerCall::MayInvoke(self->m_Action))
        osk::InvokeDelegate(self->m_Action, arguments, nullptr);
}

// The runtime's pointer to the stored argument: the object for a reference, else its address.
void* StoredArgumentPointer(BoundArgumentCall* self)
{
    osk::Class* argument = ArgumentsOf(self)[0];
    if (argument->valueType)
        return &self->m_Argument;
    // The word holds the reference itself; it is read as the pointer it was stored as.
    osk::Object* object = nullptr;
    std::memcpy(&object, &self->m_Argument, sizeof(object));
    return object;
}

// Invokers shared by every instance.
osk::Object* Call_CtorTargetMethod(const osk::Method*, void* self, void** args)
{
    ActionListenerCallOf::Ctor(static_cast<ActionListenerCallOf*>(self), static_cast<osk::Object*>(args[0]),
                               static_cast<osk::Object*>(args[1]));
    return nullptr;
}
osk::Object* Call_CtorAction(const osk::Method*, void* self, void** args)
{
    ActionListenerCallOf::CtorFromAction(static_cast<ActionListenerCallOf*>(self),
                                         static_cast<osk::Delegate*>(args[0]));
    return nullptr;
}
osk::Object* Call_AddAction(const osk::Method*, void* self, void** args)
{
    ActionListenerCallOf::AddAction(static_cast<ActionListenerCallOf*>(self), static_cast<osk::Delegate*>(args[0]));
    return nullptr;
}
osk::Object* Call_RemoveAction(const osk::Method*, void* self, void** args)
{
    ActionListenerCallOf::RemoveAction(static_cast<ActionListenerCallOf*>(self), static_cast<osk::Delegate*>(args[0]));
    return nullptr;
}
osk::Object* Call_InvokeArray(const osk::Method*, void* self, void** args)
{
    ActionListenerCallOf::InvokeWithArguments(static_cast<ActionListenerCallOf*>(self),
                                              static_cast<osk::Array*>(args[0]));
    return nullptr;
}
osk::Object* Call_InvokeTyped(const osk::Method*, void* self, void** args)
{
    CallAction(static_cast<ActionListenerCallOf*>(self), args);
    return nullptr;
}
osk::Object* Call_Matches(const osk::Method*, void* self, void** args)
{
    const bool matches =
        ActionListenerCallOf::Matches(static_cast<ActionListenerCallOf*>(self), static_cast<osk::Object*>(args[0]),
                                      static_cast<osk::Object*>(args[1]));
    return osk::Box(osk::Corlib().boolean, &matches);
}
osk::Object* Bound_Ctor(const osk::Method*, void* self, void** args)
{
    BoundArgumentCall::Ctor(static_cast<BoundArgumentCall*>(self), static_cast<osk::Object*>(args[0]),
                            static_cast<osk::Object*>(args[1]), args[2]);
    return nullptr;
}
// Both invoke forms ignore what they are given: the call delivers the argument it was made with.
osk::Object* Bound_Invoke(const osk::Method*, void* self, void**)
{
    BoundArgumentCall* call = static_cast<BoundArgumentCall*>(self);
    void* arguments[] = {StoredArgumentPointer(call)};
    CallAction(call, arguments);
    return nullptr;
}
osk::Object* Action_Invoke(const osk::Method*, void* self, void** args)
{
    return osk::InvokeDelegate(static_cast<osk::Delegate*>(self), args, nullptr);
}

osk::Class* DefineActionInstance(osk::Class* definition, const std::vector<osk::Class*>& arguments)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(*definition->image, "", "", sizeof(osk::Delegate));
    builder.GenericInstanceOf(definition, arguments).Parent(c.multicastDelegate).Sealed();
    AddMethod(builder, "Invoke", &Action_Invoke, osk::ByVal(c.voidClass), TypedParameters(arguments), kVirtual);
    return builder.Done();
}

osk::Class* DefineCallInstance(osk::Class* definition, const std::vector<osk::Class*>& arguments)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* o = osk::ByVal(c.object);
    const osk::Type* info = osk::ByVal(osk::GetMethodInfoClass());
    const osk::Type* action = osk::ByVal(GetListenerActionClass(arguments));
    osk::ClassBuilder builder(*definition->image, "", "", sizeof(ActionListenerCallOf));
    builder.GenericInstanceOf(definition, arguments)
        .Parent(ListenerCall::GetClass())
        .Field("m_Action", action, osk::OffsetOf(&ActionListenerCallOf::m_Action), osk::kFieldAttributePrivate)
        .Method(".ctor", &Call_CtorTargetMethod, v, {{"target", o}, {"method", info}}, kPublic)
        .Method(".ctor", &Call_CtorAction, v, {{"action", action}}, kPublic)
        .Method("add_Action", &Call_AddAction, v, {{"value", action}}, kPublic)
        .Method("remove_Action", &Call_RemoveAction, v, {{"value", action}}, kPublic)
        .Method("Invoke", &Call_InvokeArray, v, {{"args", osk::ByVal(osk::GetArrayClass(c.object, 1))}}, kVirtual)
        .Method("Matches", &Call_Matches, osk::ByVal(c.boolean), {{"target", o}, {"method", info}}, kVirtual);
    AddMethod(builder, "Invoke", &Call_InvokeTyped, v, TypedParameters(arguments), kVirtual);
    return builder.Done();
}

// A bound argument is stored in eight bytes.
bool FitsBoundArgument(const osk::Class* argument)
{
    return argument != nullptr && (!argument->valueType || argument->valueSize <= sizeof(uint64_t));
}

osk::Class* DefineBoundInstance(osk::Class* definition, const std::vector<osk::Class*>& arguments)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    osk::Class* argument = arguments[0];
    if (!FitsBoundArgument(argument))
        osk::RaiseSystemException("NotSupportedException", "A bound argument is a reference or a value of at most "
                                                           "eight bytes.");
    osk::ClassBuilder builder(*definition->image, "", "", sizeof(BoundArgumentCall));
    builder.GenericInstanceOf(definition, arguments)
        .Parent(GetActionListenerCallClass(arguments))
        .Field("m_Argument", osk::ByVal(argument), osk::OffsetOf(&BoundArgumentCall::m_Argument),
               osk::kFieldAttributePrivate)
        .Method(".ctor", &Bound_Ctor, v,
                {{"target", osk::ByVal(TevraEngine::Object::GetClass())},
                 {"method", osk::ByVal(osk::GetMethodInfoClass())},
                 {"argument", osk::ByVal(argument)}},
                kPublic)
        .Method("Invoke", &Bound_Invoke, v, {{"args", osk::ByVal(osk::GetArrayClass(c.object, 1))}}, kVirtual);
    AddMethod(builder, "Invoke", &Bound_Invoke, v, TypedParameters(arguments), kVirtual);
    return builder.Done();
}

const char* const kActionNames[kMaximumListenerArguments] = {"ListenerAction`1", "ListenerAction`2", "ListenerAction`3",
                                                             "ListenerAction`4"};
const char* const kCallNames[kMaximumListenerArguments] = {"ActionListenerCall`1", "ActionListenerCall`2",
                                                           "ActionListenerCall`3", "ActionListenerCall`4"};

} // namespace

osk::Class* GetListenerActionDefinition(int count)
{
    return count >= 1 && count <= kMaximumListenerArguments ? s_ListenerActionDefinitions[count - 1] : nullptr;
}

osk::Class* GetActionListenerCallDefinition(int count)
{
    return count >= 1 && count <= kMaximumListenerArguments ? s_CallDefinitions[count - 1] : nullptr;
}

osk::Class* GetBoundArgumentCallDefinition()
{
    return s_BoundDefinition;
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
    return osk::MakeGenericClass(s_BoundDefinition, {argument});
}

void ActionListenerCallOf::Ctor(ActionListenerCallOf* self, osk::Object* target, osk::Object* method)
{
    ListenerCall::Ctor(self, target, method);
    AddAction(self, osk::CreateDelegate(ActionClassOf(self->klass), target, osk::GetMethodOfMethodInfo(method)));
}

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
            if (NullChecked(element)->klass != classes[i])
                osk::RaiseInvalidCastException(element, classes[i]);
            converted[i] = osk::Unbox(element);
        }
        else
            converted[i] = osk::CastClass(element, classes[i]);
    }
    osk::InvokeDelegate(self->m_Action, converted, nullptr);
}

void ActionListenerCallOf::InvokeTyped(ActionListenerCallOf* self, void** arguments)
{
    // Through the class: a bound-argument call overrides the typed form.
    const osk::Class* callClass = NullChecked(self)->klass;
    const osk::Class* declaring = callClass;
    while (declaring != nullptr && declaring->genericClass == s_BoundDefinition)
        declaring = declaring->parent;
    osk::Invoke(osk::GetVirtualMethod(callClass, FindTypedInvoke(declaring)), self, arguments, nullptr);
}

bool ActionListenerCallOf::Matches(ActionListenerCallOf* self, osk::Object* target, osk::Object* method)
{
    return ListenerCall::ActionMatches(self->m_Action, target, method);
}

void BoundArgumentCall::Ctor(BoundArgumentCall* self, osk::Object* target, osk::Object* method, void* argument)
{
    ActionListenerCallOf::Ctor(self, target, method);
    osk::Class* argumentClass = ArgumentsOf(self)[0];
    if (argumentClass->valueType)
        std::memcpy(&self->m_Argument, argument, argumentClass->valueSize);
    else
        osk::StoreReference(reinterpret_cast<osk::Object**>(&self->m_Argument), static_cast<osk::Object*>(argument));
}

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

void DefineGenericListenerCalls(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    for (int i = 0; i < kMaximumListenerArguments; ++i)
    {
        s_ListenerActionDefinitions[i] =
            osk::ClassBuilder(image, "TevraEngine.Events", kActionNames[i], sizeof(osk::Delegate))
                .Parent(c.multicastDelegate)
                .Sealed()
                .GenericDefinition(&DefineActionInstance)
                .Done();
        s_CallDefinitions[i] =
            osk::ClassBuilder(image, "TevraEngine.Events", kCallNames[i], sizeof(ActionListenerCallOf))
                .Parent(ListenerCall::GetClass())
                .GenericDefinition(&DefineCallInstance)
                .Done();
    }
    s_BoundDefinition = osk::ClassBuilder(image, "TevraEngine.Events", "BoundArgumentCall`1", sizeof(BoundArgumentCall))
                            .Parent(s_CallDefinitions[0])
                            .GenericDefinition(&DefineBoundInstance)
                            .Done();
}
} // namespace Events
} // namespace TevraEngine
