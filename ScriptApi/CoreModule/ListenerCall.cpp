#include "ScriptApi/CoreModule/ListenerCall.h"
#include <atomic>
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Object.h"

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

osk::Class* s_ListenerAction = nullptr;
osk::Class* s_ListenerCall = nullptr;
osk::Class* s_ActionListenerCall = nullptr;
const osk::Method* s_InvokeMethod = nullptr;
const osk::Method* s_MatchesMethod = nullptr;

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
    std::atomic_ref<ListenerAction*> field(self->m_Action);
    ListenerAction* seen = field.load();
    for (;;)
    {
        ListenerAction* combined =
            static_cast<ListenerAction*>(osk::CastClass(osk::CombineDelegates(seen, action), s_ListenerAction));
        if (field.compare_exchange_weak(seen, combined))
        {
            osk::WriteBarrier(&self->m_Action, combined);
            return;
        }
    }
}
} // namespace

osk::Class* ListenerAction::GetClass()
{
    return s_ListenerAction;
}

void ListenerAction::Invoke(ListenerAction* self)
{
    osk::InvokeDelegate(self, nullptr, nullptr);
}

osk::Class* ListenerCall::GetClass()
{
    return s_ListenerCall;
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
    osk::Invoke(osk::GetVirtualMethod(NullChecked(self)->klass, s_InvokeMethod), self, args, nullptr);
}

bool ListenerCall::Matches(ListenerCall* self, osk::Object* target, osk::Object* method)
{
    void* args[] = {target, method};
    osk::Object* result =
        osk::Invoke(osk::GetVirtualMethod(NullChecked(self)->klass, s_MatchesMethod), self, args, nullptr);
    return result != nullptr && *static_cast<const bool*>(osk::Unbox(result));
}

bool ListenerCall::MayInvoke(osk::Delegate* action)
{
    osk::Object* target = NullChecked(action)->target;
    if (target == nullptr)
        return true;
    TevraEngine::Object* engineObject =
        static_cast<TevraEngine::Object*>(osk::IsInstance(target, TevraEngine::Object::GetClass()));
    if (engineObject == nullptr)
        return true;
    return TevraEngine::Object::op_Inequality(engineObject, nullptr);
}

osk::Class* ActionListenerCall::GetClass()
{
    return s_ActionListenerCall;
}

void ActionListenerCall::Ctor(ActionListenerCall* self, osk::Object* target, osk::Object* method)
{
    ListenerCall::Ctor(self, target, method);
    CombineIntoAction(self, static_cast<ListenerAction*>(
                                osk::CreateDelegate(s_ListenerAction, target, osk::GetMethodOfMethodInfo(method))));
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

void DefineListenerCalls(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* o = osk::ByVal(c.object);
    const osk::Type* info = osk::ByVal(osk::GetMethodInfoClass());
    const osk::Type* objects = osk::ByVal(osk::GetArrayClass(c.object, 1));
    const osk::Type* b = osk::ByVal(c.boolean);

    s_ListenerAction = osk::ClassBuilder(image, "TevraEngine.Events", "ListenerAction", sizeof(ListenerAction))
                           .Parent(c.multicastDelegate)
                           .Sealed()
                           .Method("Invoke", &osk::InstanceInvoker<&ListenerAction::Invoke>::Invoke, v, {}, kVirtual)
                           .Done();

    typedef void (*BaseCtor)(ListenerCall*);
    typedef void (*CheckingCtor)(ListenerCall*, osk::Object*, osk::Object*);
    s_ListenerCall =
        osk::ClassBuilder(image, "TevraEngine.Events", "ListenerCall", sizeof(ListenerCall))
            .Abstract()
            .Method(".ctor", &osk::InstanceInvoker<static_cast<BaseCtor>(&ListenerCall::Ctor)>::Invoke, v, {}, kPublic)
            .Method(".ctor", &osk::InstanceInvoker<static_cast<CheckingCtor>(&ListenerCall::Ctor)>::Invoke, v,
                    {{"target", o}, {"method", info}}, kPublic)
            .Method("Invoke", nullptr, v, {{"arguments", objects}}, kAbstract)
            .Method("Matches", nullptr, b, {{"target", o}, {"method", info}}, kAbstract)
            .Method("MayInvoke", &osk::StaticInvoker<&ListenerCall::MayInvoke>::Invoke, b,
                    {{"action", osk::ByVal(c.delegate)}}, kPublicStatic)
            // Compiled per argument class: ActionListenerCall<T0> calls it natively.
            .Method("CheckArgumentType", nullptr, v, {{"argument", o}}, kPublicStatic)
            .GenericMethod()
            .Done();
    s_InvokeMethod = FindDeclared(s_ListenerCall, "Invoke");
    s_MatchesMethod = FindDeclared(s_ListenerCall, "Matches");

    typedef void (*InvokeNone)(ActionListenerCall*);
    s_ActionListenerCall =
        osk::ClassBuilder(image, "TevraEngine.Events", "ActionListenerCall", sizeof(ActionListenerCall))
            .Parent(s_ListenerCall)
            .Field("m_Action", osk::ByVal(s_ListenerAction), osk::OffsetOf(&ActionListenerCall::m_Action),
                   osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&ActionListenerCall::Ctor>::Invoke, v,
                    {{"target", o}, {"method", info}}, kPublic)
            .Method(".ctor", &osk::InstanceInvoker<&ActionListenerCall::CtorFromAction>::Invoke, v,
                    {{"action", osk::ByVal(s_ListenerAction)}}, kPublic)
            .Method("Invoke", &osk::InstanceInvoker<&ActionListenerCall::InvokeWithArguments>::Invoke, v,
                    {{"arguments", objects}}, kVirtual)
            .Method("Invoke", &osk::InstanceInvoker<static_cast<InvokeNone>(&ActionListenerCall::Invoke)>::Invoke, v,
                    {}, kPublic)
            .Method("Matches", &osk::InstanceInvoker<&ActionListenerCall::Matches>::Invoke, b,
                    {{"target", o}, {"method", info}}, kVirtual)
            .Done();
}
} // namespace Events
} // namespace TevraEngine
