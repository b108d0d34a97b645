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
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
// Instance methods, public or not: static methods are never listeners.
constexpr int32_t kListenerMethodFlags = osk::kBindingInstance | osk::kBindingPublic | osk::kBindingNonPublic;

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

// The script entries of TevraEvent and its instances.
ListenerCall* MakeCallEntry(osk::CalledAs called, osk::Delegate* action)
{
    return MakeCallFor(called.method->klass->genericArguments, action);
}
void InvokeEntry(TevraEvent* self, osk::TypeArguments arguments)
{
    TevraEvent::Invoke(self, arguments.values);
}

// The classes members name.
osk::Class* EventActionClass()
{
    const std::vector<osk::Class*>& arguments = osk::TypeArgumentsBeingDeclared();
    return arguments.empty() ? ListenerAction::GetClass() : GetListenerActionClass(arguments);
}
osk::Class* TypeArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().type, 1);
}
osk::Class* CallListClass()
{
    return ListenerCallList::GetCallListClass();
}

// TevraEvent and TevraEvent<T0..> alike: the event's arguments come from its class.
void DeclareEvent(osk::Declaration<TevraEvent>& d)
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    using osk::Param;
    using osk::TypeIs;
    d.Serializable();
    OSK_FIELD(m_InvokeArray, osk::kPrivate, TypeIs(&osk::ObjectArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    d.Method<&FindEventMethodOf>("FindEventMethod", kReceiverFirst, kVirtual, TypeIs(&osk::GetMethodInfoClass), "name",
                                 "targetObj");
    d.Method<&MakeEventCallOf>("MakeEventCall", kReceiverFirst, kVirtual, "target",
                               Param("method", &osk::GetMethodInfoClass));
    OSK_METHOD(Subscribe, kReceiverFirst, Param("call", &EventActionClass));
    OSK_METHOD(Unsubscribe, kReceiverFirst, Param("call", &EventActionClass));
    d.Method<&MakeCallEntry>("MakeCall", Param("action", &EventActionClass));
    d.Method<&InvokeEntry>("Invoke", kReceiverFirst);
}
} // namespace

OSK_DEFINE_CLASS(TevraEventBase, kCoreModuleImageName, "TevraEngine.Events")
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    using osk::Param;
    using osk::TypeIs;
    typedef osk::Object* (*ResolveStored)(TevraEventBase*, StoredListener*);
    typedef osk::Object* (*ResolveNamed)(TevraEventBase*, osk::String*, osk::Object*, int32_t, osk::Object*);
    d.Serializable().Abstract().Implements<ISerializationCallbackReceiver>();
    OSK_FIELD(m_Calls, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(m_PersistentListeners);
    OSK_FIELD(m_CallsDirty, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_ABSTRACT(FindEventMethod, kReceiverFirst, TypeIs(&osk::GetMethodInfoClass), "name", "targetObj");
    OSK_ABSTRACT(MakeEventCall, kReceiverFirst, "target", Param("method", &osk::GetMethodInfoClass));
    s_FindEventMethod = FindDeclared(d.Builder().GetClass(), "FindEventMethod");
    s_MakeEventCall = FindDeclared(d.Builder().GetClass(), "MakeEventCall");
    OSK_METHOD(AddRuntimeCall, kReceiverFirst, "call");
    OSK_METHOD(RemoveRuntimeCalls, kReceiverFirst, "targetObj", Param("method", &osk::GetMethodInfoClass));
    OSK_OVERLOAD(ResolveListenerMethod, ResolveStored, kReceiverFirst, TypeIs(&osk::GetMethodInfoClass), "listener");
    OSK_OVERLOAD(ResolveListenerMethod, ResolveNamed, kReceiverFirst, TypeIs(&osk::GetMethodInfoClass), "name",
                 "listener", Param("mode", &GetListenerArgumentModeClass), Param("argumentType", &osk::TypeClass));
    OSK_METHOD(FindMatchingMethod, TypeIs(&osk::GetMethodInfoClass), "obj", "functionName",
               Param("argumentTypes", &TypeArrayClass));
    OSK_METHOD(RebuildStoredCalls, kReceiverFirst);
    OSK_METHOD(MarkStoredCallsDirty, kReceiverFirst);
    OSK_METHOD(CollectCalls, kReceiverFirst, TypeIs(&CallListClass));
    OSK_METHOD(OnBeforeSerialize, kReceiverFirst, kVirtual);
    OSK_METHOD(OnAfterDeserialize, kReceiverFirst, kVirtual);
    OSK_METHOD(ToString, kReceiverFirst, kVirtual);
}

OSK_DEFINE_CLASS(TevraEvent, kCoreModuleImageName, "TevraEngine.Events")
{
    DeclareEvent(d);
}

OSK_DEFINE_GENERIC_CLASS(TevraEvent, 1, "TevraEvent`1", kCoreModuleImageName, "TevraEngine.Events", DeclareEvent)
OSK_DEFINE_GENERIC_CLASS(TevraEvent, 2, "TevraEvent`2", kCoreModuleImageName, "TevraEngine.Events", DeclareEvent)
OSK_DEFINE_GENERIC_CLASS(TevraEvent, 3, "TevraEvent`3", kCoreModuleImageName, "TevraEngine.Events", DeclareEvent)
OSK_DEFINE_GENERIC_CLASS(TevraEvent, 4, "TevraEvent`4", kCoreModuleImageName, "TevraEngine.Events", DeclareEvent)

void TevraEventBase::Ctor(TevraEventBase* self)
{
    self->m_CallsDirty = true;
    ListenerCallList* calls = static_cast<ListenerCallList*>(osk::AllocateObject(ListenerCallList::GetClass()));
    ListenerCallList::Ctor(calls);
    self->m_Calls = calls;
    StoredListenerGroup* group =
        static_cast<StoredListenerGroup*>(osk::AllocateObject(StoredListenerGroup::GetClass()));
    StoredListenerGroup::Ctor(group);
    self->m_PersistentListeners = group;
}

void TevraEventBase::AddRuntimeCall(TevraEventBase* self, ListenerCall* call)
{
    ListenerCallList::AddRuntimeCall(NullChecked(self->m_Calls.Get()), call);
}

void TevraEventBase::RemoveRuntimeCalls(TevraEventBase* self, osk::Object* target, osk::Object* method)
{
    ListenerCallList::RemoveRuntimeCalls(NullChecked(self->m_Calls.Get()), target, method);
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
    StoredListenerGroup::AddRuntimeCalls(NullChecked(self->m_PersistentListeners.Get()), self->m_Calls, self);
    self->m_CallsDirty = false;
}

void TevraEventBase::MarkStoredCallsDirty(TevraEventBase* self)
{
    ListenerCallList::ClearStoredCalls(NullChecked(self->m_Calls.Get()));
    self->m_CallsDirty = true;
}

osk::ListObject* TevraEventBase::CollectCalls(TevraEventBase* self)
{
    RebuildStoredCalls(self);
    return ListenerCallList::PrepareCalls(NullChecked(self->m_Calls.Get()));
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
                self->m_InvokeArray = osk::NewArray(osk::Corlib().object, static_cast<int64_t>(classes.size()));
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
    return count >= 1 ? osk::GenericDefinitionOf<TevraEvent>(static_cast<size_t>(count)) : nullptr;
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

} // namespace Events
} // namespace TevraEngine
