#include "ScriptApi/CoreModule/ListenerCallList.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
constexpr uint16_t kPublic = osk::kMethodAttributePublic;

osk::Class* s_ListenerCallList = nullptr;
osk::Class* s_CallListClass = nullptr;

ListenerCall* CallAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<ListenerCall**>(osk::ListElementAddress(list, index));
}

void Append(osk::ListObject* to, osk::ListObject* from)
{
    for (int32_t i = 0; i < from->size; ++i)
    {
        ListenerCall* call = CallAt(from, i);
        osk::ListAdd(to, &call);
    }
}

bool Contains(osk::ListObject* list, ListenerCall* call)
{
    for (int32_t i = 0; i < list->size; ++i)
    {
        if (CallAt(list, i) == call)
            return true;
    }
    return false;
}
} // namespace

osk::Class* ListenerCallList::GetClass()
{
    return s_ListenerCallList;
}

osk::Class* ListenerCallList::GetCallListClass()
{
    return s_CallListClass;
}

void ListenerCallList::Ctor(ListenerCallList* self)
{
    osk::StoreReference(&self->m_StoredCalls, osk::NewList(s_CallListClass));
    osk::StoreReference(&self->m_RuntimeCalls, osk::NewList(s_CallListClass));
    osk::StoreReference(&self->m_ExecutingCalls, osk::NewList(s_CallListClass));
    self->m_NeedsUpdate = true;
}

void ListenerCallList::AddStoredCall(ListenerCallList* self, ListenerCall* call)
{
    osk::ListAdd(NullChecked(self->m_StoredCalls), &call);
    self->m_NeedsUpdate = true;
}

void ListenerCallList::AddRuntimeCall(ListenerCallList* self, ListenerCall* call)
{
    osk::ListAdd(NullChecked(self->m_RuntimeCalls), &call);
    self->m_NeedsUpdate = true;
}

void ListenerCallList::RemoveRuntimeCalls(ListenerCallList* self, osk::Object* target, osk::Object* method)
{
    osk::ListObject* runtime = NullChecked(self->m_RuntimeCalls);
    osk::ListObject* matching = osk::NewList(s_CallListClass);
    for (int32_t i = 0; i < runtime->size; ++i)
    {
        ListenerCall* call = CallAt(runtime, i);
        if (ListenerCall::Matches(NullChecked(call), target, method))
            osk::ListAdd(matching, &call);
    }
    // Remove-all in place: the kept calls move down in their order, the freed tail is cleared.
    int32_t kept = 0;
    for (int32_t i = 0; i < runtime->size; ++i)
    {
        ListenerCall* call = CallAt(runtime, i);
        if (!Contains(matching, call))
            osk::SetArrayElement(runtime->items, kept++, call);
    }
    if (kept != runtime->size)
    {
        for (int32_t i = kept; i < runtime->size; ++i)
            osk::SetArrayElement(runtime->items, i, nullptr);
        runtime->size = kept;
        ++runtime->version;
    }
    self->m_NeedsUpdate = true;
}

void ListenerCallList::ClearStoredCalls(ListenerCallList* self)
{
    osk::ListClear(NullChecked(self->m_StoredCalls));
    self->m_NeedsUpdate = true;
}

osk::ListObject* ListenerCallList::PrepareCalls(ListenerCallList* self)
{
    if (self->m_NeedsUpdate)
    {
        osk::ListClear(self->m_ExecutingCalls);
        Append(self->m_ExecutingCalls, self->m_StoredCalls);
        Append(self->m_ExecutingCalls, self->m_RuntimeCalls);
        self->m_NeedsUpdate = false;
    }
    return self->m_ExecutingCalls;
}

void DefineListenerCallList(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* call = osk::ByVal(ListenerCall::GetClass());
    s_CallListClass = osk::GetListClass(ListenerCall::GetClass());
    const osk::Type* list = osk::ByVal(s_CallListClass);
    s_ListenerCallList =
        osk::ClassBuilder(image, "TevraEngine.Events", "ListenerCallList", sizeof(ListenerCallList))
            .Field("m_StoredCalls", list, osk::OffsetOf(&ListenerCallList::m_StoredCalls), osk::kFieldAttributePrivate)
            .Field("m_RuntimeCalls", list, osk::OffsetOf(&ListenerCallList::m_RuntimeCalls),
                   osk::kFieldAttributePrivate)
            .Field("m_ExecutingCalls", list, osk::OffsetOf(&ListenerCallList::m_ExecutingCalls),
                   osk::kFieldAttributePrivate)
            .Field("m_NeedsUpdate", osk::ByVal(c.boolean), osk::OffsetOf(&ListenerCallList::m_NeedsUpdate),
                   osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&ListenerCallList::Ctor>::Invoke, v, {}, kPublic)
            .Method("AddStoredCall", &osk::InstanceInvoker<&ListenerCallList::AddStoredCall>::Invoke, v,
                    {{"call", call}}, kPublic)
            .Method("AddRuntimeCall", &osk::InstanceInvoker<&ListenerCallList::AddRuntimeCall>::Invoke, v,
                    {{"call", call}}, kPublic)
            .Method("RemoveRuntimeCalls", &osk::InstanceInvoker<&ListenerCallList::RemoveRuntimeCalls>::Invoke, v,
                    {{"target", osk::ByVal(c.object)}, {"method", osk::ByVal(osk::GetMethodInfoClass())}}, kPublic)
            .Method("ClearStoredCalls", &osk::InstanceInvoker<&ListenerCallList::ClearStoredCalls>::Invoke, v, {},
                    kPublic)
            .Method("PrepareCalls", &osk::InstanceInvoker<&ListenerCallList::PrepareCalls>::Invoke, list, {}, kPublic)
            .Done();
}
} // namespace Events
} // namespace TevraEngine
