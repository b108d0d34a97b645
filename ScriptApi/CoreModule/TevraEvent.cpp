#include "ScriptApi/CoreModule/TevraEvent.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
constexpr uint16_t kPublic = osk::kMethodAttributePublic;
constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
constexpr uint16_t kVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
constexpr uint16_t kAbstract = kVirtual | osk::kMethodAttributeAbstract;
constexpr uint32_t kSerializableClass = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;
// Instance methods, public or not: static methods are never listeners.
constexpr int32_t kListenerMethodFlags = osk::kBindingInstance | osk::kBindingPublic | osk::kBindingNonPublic;

const char* const kEventNames[kMaximumListenerArguments] = {"TevraEvent`1", "TevraEvent`2", "TevraEvent`3",
                                                            "TevraEvent`4"};
const char* const kArgumentNames[kMaximumListenerArguments] = {"arg0", "arg1", "arg2", "arg3"};

osk::Class* s_TevraEventBase = nullptr;
osk::Class* s_TevraEvent = nullptr;
osk::Class* s_EventDefinitions[kMaximumListenerArguments] = {};
const osk::Method* s_FindEventMethod = nullptr;
const osk::Method* s_MakeEventCall = nullptr;

const osk::Method* FindDeclared(const osk::Class* klass, const char* name)
{
    for (const osk::Method* method : klass->methods)
    {
        if (std::strcmp(method->name, name) == 0)
            return method;
    }
    return nullptr;
}

osk::Array* TypeArray(const std::vector<osk::Class*>& classes)
{
    osk::Array* types = osk::NewArray(osk::Corlib().type, static_cast<int64_t>(classes.size()));
    for (size_t i = 0; i < classes.size(); ++i)
        osk::SetArrayElement(types, static_cast<int64_t>(i), osk::GetTypeObject(classes[i]));
    return types;
}

const std::vector<osk::Class*>& ArgumentsOf(const osk::Object* event)
{
    return event->klass->genericArguments;
}

osk::Object* FindEventMethodOf(TevraEventBase* self, osk::String* name, osk::Object* target)
{
    return TevraEventBase::FindMatchingMethod(target, name, TypeArray(ArgumentsOf(self)));
}

ListenerCall* MakeEventCallOf(TevraEventBase* self, osk::Object* target, osk::Object* method)
{
    const std::vector<osk::Class*>& arguments = ArgumentsOf(self);
    if (arguments.empty())
    {
        ActionListenerCall* call =
            static_cast<ActionListenerCall*>(osk::AllocateObject(ActionListenerCall::GetClass()));
        ActionListenerCall::Ctor(call, target, method);
        return call;
    }
    return NewActionListenerCall(GetActionListenerCallClass(arguments), target, method);
}

// A call of an action script code subscribes, of the class that matches the event's arguments.
ListenerCall* MakeCallFor(const std::vector<osk::Class*>& arguments, osk::Delegate* action)
{
    if (arguments.empty())
    {
        ActionListenerCall* call =
            static_cast<ActionListenerCall*>(osk::AllocateObject(ActionListenerCall::GetClass()));
        ActionListenerCall::CtorFromAction(call, static_cast<ListenerAction*>(action));
        return call;
    }
    return NewActionListenerCallFromAction(GetActionListenerCallClass(arguments), action);
}

// Invokers shared by the generic instances.
osk::Object* Event_Ctor(const osk::Method*, void* self, void**)
{
    TevraEvent::Ctor(static_cast<TevraEvent*>(self));
    return nullptr;
}
osk::Object* Event_FindEventMethod(const osk::Method*, void* self, void** args)
{
    return FindEventMethodOf(static_cast<TevraEventBase*>(self), static_cast<osk::String*>(args[0]),
                             static_cast<osk::Object*>(args[1]));
}
osk::Object* Event_MakeEventCall(const osk::Method*, void* self, void** args)
{
    return MakeEventCallOf(static_cast<TevraEventBase*>(self), static_cast<osk::Object*>(args[0]),
                           static_cast<osk::Object*>(args[1]));
}
osk::Object* Event_Subscribe(const osk::Method*, void* self, void** args)
{
    TevraEvent::Subscribe(static_cast<TevraEvent*>(self), static_cast<osk::Delegate*>(args[0]));
    return nullptr;
}
osk::Object* Event_Unsubscribe(const osk::Method*, void* self, void** args)
{
    TevraEvent::Unsubscribe(static_cast<TevraEvent*>(self), static_cast<osk::Delegate*>(args[0]));
    return nullptr;
}
osk::Object* Event_MakeCall(const osk::Method* method, void*, void** args)
{
    return MakeCallFor(method->klass->genericArguments, static_cast<osk::Delegate*>(args[0]));
}
osk::Object* Event_Invoke(const osk::Method*, void* self, void** args)
{
    TevraEvent::Invoke(static_cast<TevraEvent*>(self), args);
    return nullptr;
}

void AddEventMethods(osk::ClassBuilder& builder, const std::vector<osk::Class*>& arguments)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* info = osk::ByVal(osk::GetMethodInfoClass());
    const osk::Type* call = osk::ByVal(ListenerCall::GetClass());
    const osk::Type* action =
        osk::ByVal(arguments.empty() ? ListenerAction::GetClass() : GetListenerActionClass(arguments));
    builder.Method(".ctor", &Event_Ctor, v, {}, kPublic)
        .Method("FindEventMethod", &Event_FindEventMethod, info,
                {{"name", osk::ByVal(c.string)}, {"targetObj", osk::ByVal(c.object)}}, kVirtual)
        .Method("MakeEventCall", &Event_MakeEventCall, call, {{"target", osk::ByVal(c.object)}, {"method", info}},
                kVirtual)
        .Method("Subscribe", &Event_Subscribe, v, {{"call", action}}, kPublic)
        .Method("Unsubscribe", &Event_Unsubscribe, v, {{"call", action}}, kPublic)
        .Method("MakeCall", &Event_MakeCall, call, {{"action", action}}, kPublicStatic)
        .Method("Invoke", &Event_Invoke, v, {}, kPublic);
    std::vector<osk::Parameter> parameters;
    for (size_t i = 0; i < arguments.size(); ++i)
        parameters.push_back({kArgumentNames[i], osk::ByVal(arguments[i])});
    builder.GetClass()->methods.back()->parameters = parameters;
}

osk::Class* DefineEventInstance(osk::Class* definition, const std::vector<osk::Class*>& arguments)
{
    osk::ClassBuilder builder(*definition->image, "", "", sizeof(TevraEvent));
    builder.GenericInstanceOf(definition, arguments)
        .Parent(s_TevraEventBase)
        .Field("m_InvokeArray", osk::ByVal(osk::GetArrayClass(osk::Corlib().object, 1)),
               osk::OffsetOf(&TevraEvent::m_InvokeArray), osk::kFieldAttributePrivate);
    AddEventMethods(builder, arguments);
    return builder.Done();
}
} // namespace

osk::Class* TevraEventBase::GetClass()
{
    return s_TevraEventBase;
}

void TevraEventBase::Ctor(TevraEventBase* self)
{
    self->m_CallsDirty = true;
    ListenerCallList* calls = static_cast<ListenerCallList*>(osk::AllocateObject(ListenerCallList::GetClass()));
    ListenerCallList::Ctor(calls);
    osk::StoreReference(&self->m_Calls, calls);
    StoredListenerGroup* group =
        static_cast<StoredListenerGroup*>(osk::AllocateObject(StoredListenerGroup::GetClass()));
    StoredListenerGroup::Ctor(group);
    osk::StoreReference(&self->m_PersistentListeners, group);
}

void TevraEventBase::AddRuntimeCall(TevraEventBase* self, ListenerCall* call)
{
    ListenerCallList::AddRuntimeCall(NullChecked(self->m_Calls), call);
}

void TevraEventBase::RemoveRuntimeCalls(TevraEventBase* self, osk::Object* target, osk::Object* method)
{
    ListenerCallList::RemoveRuntimeCalls(NullChecked(self->m_Calls), target, method);
}

osk::Object* TevraEventBase::ResolveListenerMethod(TevraEventBase* self, StoredListener* listener)
{
    osk::Class* argument = StoredArgument::ResolveArgumentClass(listener->m_Arguments);
    return ResolveListenerMethod(self, listener->m_MethodName, listener->m_Target, listener->m_Mode,
                                 osk::GetTypeObject(argument));
}

osk::Object* TevraEventBase::ResolveListenerMethod(TevraEventBase* self, osk::String* name, osk::Object* target,
                                                   int32_t mode, osk::Object* argumentType)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* argument = nullptr;
    switch (mode)
    {
        case kListenerEventDefined: return FindEventMethod(self, name, target);
        case kListenerVoid: return FindMatchingMethod(target, name, TypeArray({}));
        case kListenerObject:
            argument = osk::GetClassFromTypeObject(argumentType);
            if (argument == nullptr)
                argument = TevraEngine::Object::GetClass();
            break;
        case kListenerInt: argument = c.int32; break;
        case kListenerFloat: argument = c.single; break;
        case kListenerString: argument = c.string; break;
        case kListenerBool: argument = c.boolean; break;
        default: return nullptr;
    }
    return FindMatchingMethod(target, name, TypeArray({argument}));
}

osk::Object* TevraEventBase::FindMatchingMethod(osk::Object* target, osk::String* name, osk::Array* argumentTypes)
{
    osk::Class* root = osk::Corlib().object;
    std::vector<osk::Class*> types;
    for (uintptr_t i = 0; argumentTypes != nullptr && i < argumentTypes->length; ++i)
        types.push_back(osk::GetClassFromTypeObject(osk::ArrayElements<osk::Object*>(argumentTypes)[i]));
    const std::string wanted = osk::ToUtf8(NullChecked(name));
    for (const osk::Class* level = NullChecked(target)->klass; level != nullptr && level != root; level = level->parent)
    {
        const osk::Method* method = osk::FindMethod(level, wanted, kListenerMethodFlags, &types);
        // The root's own methods are never listeners.
        if (method == nullptr || method->klass == root)
            continue;
        bool agree = true;
        for (size_t i = 0; i < types.size() && agree; ++i)
            agree = osk::IsPrimitiveClass(types[i]) == osk::IsPrimitiveClass(method->parameters[i].type->klass);
        if (agree)
            return osk::NewMethodInfoObject(method);
    }
    return nullptr;
}

void TevraEventBase::RebuildStoredCalls(TevraEventBase* self)
{
    if (!self->m_CallsDirty)
        return;
    StoredListenerGroup::AddRuntimeCalls(NullChecked(self->m_PersistentListeners), self->m_Calls, self);
    self->m_CallsDirty = false;
}

void TevraEventBase::MarkStoredCallsDirty(TevraEventBase* self)
{
    ListenerCallList::ClearStoredCalls(NullChecked(self->m_Calls));
    self->m_CallsDirty = true;
}

osk::ListObject* TevraEventBase::CollectCalls(TevraEventBase* self)
{
    RebuildStoredCalls(self);
    return ListenerCallList::PrepareCalls(NullChecked(self->m_Calls));
}

void TevraEventBase::OnBeforeSerialize(TevraEventBase*) {}

void TevraEventBase::OnAfterDeserialize(TevraEventBase* self)
{
    MarkStoredCallsDirty(self);
}

osk::String* TevraEventBase::ToString(TevraEventBase* self)
{
    return osk::NewString(osk::GetFullName(self->klass) + " " + osk::GetFullName(self->klass));
}

osk::Object* TevraEventBase::FindEventMethod(TevraEventBase* self, osk::String* name, osk::Object* target)
{
    void* args[] = {name, target};
    return osk::Invoke(osk::GetVirtualMethod(NullChecked(self)->klass, s_FindEventMethod), self, args, nullptr);
}

ListenerCall* TevraEventBase::MakeEventCall(TevraEventBase* self, osk::Object* target, osk::Object* method)
{
    void* args[] = {target, method};
    return static_cast<ListenerCall*>(
        osk::Invoke(osk::GetVirtualMethod(NullChecked(self)->klass, s_MakeEventCall), self, args, nullptr));
}

osk::Class* TevraEvent::GetClass()
{
    return s_TevraEvent;
}

void TevraEvent::Ctor(TevraEvent* self)
{
    self->m_InvokeArray = nullptr;
    TevraEventBase::Ctor(self);
}

void TevraEvent::Subscribe(TevraEvent* self, osk::Delegate* action)
{
    AddRuntimeCall(self, MakeCallFor(ArgumentsOf(self), action));
}

void TevraEvent::Unsubscribe(TevraEvent* self, osk::Delegate* action)
{
    NullChecked(action);
    RemoveRuntimeCalls(self, action->target, osk::NewMethodInfoObject(action->method));
}

void TevraEvent::Invoke(TevraEvent* self, void** arguments)
{
    const std::vector<osk::Class*>& classes = ArgumentsOf(self);
    osk::ListObject* calls = CollectCalls(self);
    osk::Class* typedCall = classes.empty() ? nullptr : GetActionListenerCallClass(classes);
    // The count is read again at every step: a nested invocation may rebuild the list in place.
    for (int32_t i = 0; i < calls->size; ++i)
    {
        ListenerCall* call = *static_cast<ListenerCall**>(osk::ListElementAddress(calls, i));
        if (typedCall != nullptr && osk::IsInstance(call, typedCall) != nullptr)
            ActionListenerCallOf::InvokeTyped(static_cast<ActionListenerCallOf*>(call), arguments);
        else if (osk::IsInstance(call, ActionListenerCall::GetClass()) != nullptr)
            ActionListenerCall::Invoke(static_cast<ActionListenerCall*>(call));
        else
        {
            if (self->m_InvokeArray == nullptr)
                osk::StoreReference(&self->m_InvokeArray,
                                    osk::NewArray(osk::Corlib().object, static_cast<int64_t>(classes.size())));
            for (size_t j = 0; j < classes.size(); ++j)
            {
                osk::Object* boxed = classes[j]->valueType ? osk::Box(classes[j], arguments[j])
                                                           : static_cast<osk::Object*>(arguments[j]);
                osk::SetArrayElement(self->m_InvokeArray, static_cast<int64_t>(j), boxed);
            }
            ListenerCall::Invoke(call, self->m_InvokeArray);
        }
    }
}

osk::Class* GetTevraEventDefinition(int count)
{
    return count >= 1 && count <= kMaximumListenerArguments ? s_EventDefinitions[count - 1] : nullptr;
}

osk::Class* GetTevraEventClass(const std::vector<osk::Class*>& arguments)
{
    return osk::MakeGenericClass(GetTevraEventDefinition(static_cast<int>(arguments.size())), arguments);
}

TevraEvent* NewTevraEvent(osk::Class* eventClass)
{
    TevraEvent* event = static_cast<TevraEvent*>(osk::AllocateObject(eventClass));
    TevraEvent::Ctor(event);
    return event;
}

void DefineTevraEvents(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* o = osk::ByVal(c.object);
    const osk::Type* s = osk::ByVal(c.string);
    const osk::Type* info = osk::ByVal(osk::GetMethodInfoClass());
    const osk::Type* call = osk::ByVal(ListenerCall::GetClass());
    typedef TevraEventBase B;
    typedef osk::Object* (*ResolveStored)(TevraEventBase*, StoredListener*);
    typedef osk::Object* (*ResolveNamed)(TevraEventBase*, osk::String*, osk::Object*, int32_t, osk::Object*);
    s_TevraEventBase =
        osk::ClassBuilder(image, "TevraEngine.Events", "TevraEventBase", sizeof(TevraEventBase))
            .Flags(kSerializableClass)
            .Abstract()
            .Implements(GetSerializationCallbackReceiverClass())
            .Field("m_Calls", osk::ByVal(ListenerCallList::GetClass()), osk::OffsetOf(&B::m_Calls),
                   osk::kFieldAttributePrivate | osk::kFieldAttributeNotSerialized)
            .Field("m_PersistentListeners", osk::ByVal(StoredListenerGroup::GetClass()),
                   osk::OffsetOf(&B::m_PersistentListeners), osk::kFieldAttributePublic)
            .Field("m_CallsDirty", osk::ByVal(c.boolean), osk::OffsetOf(&B::m_CallsDirty),
                   osk::kFieldAttributePrivate | osk::kFieldAttributeNotSerialized)
            .Method(".ctor", &osk::InstanceInvoker<&B::Ctor>::Invoke, v, {}, kPublic)
            .Method("FindEventMethod", nullptr, info, {{"name", s}, {"targetObj", o}}, kAbstract)
            .Method("MakeEventCall", nullptr, call, {{"target", o}, {"method", info}}, kAbstract)
            .Method("AddRuntimeCall", &osk::InstanceInvoker<&B::AddRuntimeCall>::Invoke, v, {{"call", call}}, kPublic)
            .Method("RemoveRuntimeCalls", &osk::InstanceInvoker<&B::RemoveRuntimeCalls>::Invoke, v,
                    {{"targetObj", o}, {"method", info}}, kPublic)
            .Method("ResolveListenerMethod",
                    &osk::InstanceInvoker<static_cast<ResolveStored>(&B::ResolveListenerMethod)>::Invoke, info,
                    {{"listener", osk::ByVal(StoredListener::GetClass())}}, kPublic)
            .Method("ResolveListenerMethod",
                    &osk::InstanceInvoker<static_cast<ResolveNamed>(&B::ResolveListenerMethod)>::Invoke, info,
                    {{"name", s},
                     {"listener", o},
                     {"mode", osk::ByVal(GetListenerArgumentModeClass())},
                     {"argumentType", osk::ByVal(c.type)}},
                    kPublic)
            .Method("FindMatchingMethod", &osk::StaticInvoker<&B::FindMatchingMethod>::Invoke, info,
                    {{"obj", o}, {"functionName", s}, {"argumentTypes", osk::ByVal(osk::GetArrayClass(c.type, 1))}},
                    kPublicStatic)
            .Method("RebuildStoredCalls", &osk::InstanceInvoker<&B::RebuildStoredCalls>::Invoke, v, {}, kPublic)
            .Method("MarkStoredCallsDirty", &osk::InstanceInvoker<&B::MarkStoredCallsDirty>::Invoke, v, {}, kPublic)
            .Method("CollectCalls", &osk::InstanceInvoker<&B::CollectCalls>::Invoke,
                    osk::ByVal(ListenerCallList::GetCallListClass()), {}, kPublic)
            .Method("OnBeforeSerialize", &osk::InstanceInvoker<&B::OnBeforeSerialize>::Invoke, v, {}, kVirtual)
            .Method("OnAfterDeserialize", &osk::InstanceInvoker<&B::OnAfterDeserialize>::Invoke, v, {}, kVirtual)
            .Method("ToString", &osk::InstanceInvoker<&B::ToString>::Invoke, s, {}, kVirtual)
            .Done();
    // The stored listeners' operations that name the event class, now that it exists (nothing
    // derives from those classes, so they may gain members).
    const osk::Type* base = osk::ByVal(s_TevraEventBase);
    osk::ClassBuilder(StoredListener::GetClass())
        .Method("MakeRuntimeCall", &osk::InstanceInvoker<&StoredListener::MakeRuntimeCall>::Invoke, call,
                {{"theEvent", base}}, kPublic)
        .Method("MakeEngineObjectCall", &osk::StaticInvoker<&StoredListener::MakeEngineObjectCall>::Invoke, call,
                {{"target", o}, {"method", info}, {"arguments", osk::ByVal(StoredArgument::GetClass())}}, kPublicStatic)
        .Done();
    osk::ClassBuilder(StoredListenerGroup::GetClass())
        .Method("AddRuntimeCalls", &osk::InstanceInvoker<&StoredListenerGroup::AddRuntimeCalls>::Invoke, v,
                {{"calls", osk::ByVal(ListenerCallList::GetClass())}, {"theEvent", base}}, kPublic)
        .Done();
    s_FindEventMethod = FindDeclared(s_TevraEventBase, "FindEventMethod");
    s_MakeEventCall = FindDeclared(s_TevraEventBase, "MakeEventCall");

    osk::ClassBuilder plain(image, "TevraEngine.Events", "TevraEvent", sizeof(TevraEvent));
    plain.Flags(kSerializableClass)
        .Parent(s_TevraEventBase)
        .Field("m_InvokeArray", osk::ByVal(osk::GetArrayClass(c.object, 1)), osk::OffsetOf(&TevraEvent::m_InvokeArray),
               osk::kFieldAttributePrivate);
    AddEventMethods(plain, {});
    s_TevraEvent = plain.Done();

    for (int i = 0; i < kMaximumListenerArguments; ++i)
    {
        s_EventDefinitions[i] = osk::ClassBuilder(image, "TevraEngine.Events", kEventNames[i], sizeof(TevraEvent))
                                    .Flags(kSerializableClass)
                                    .Parent(s_TevraEventBase)
                                    .GenericDefinition(&DefineEventInstance)
                                    .Done();
    }
}
} // namespace Events
} // namespace TevraEngine
