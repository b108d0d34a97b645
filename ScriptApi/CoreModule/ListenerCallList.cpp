/*
 * Maintains two source lists and a merged copy, tied together by one stale flag. Each method that
 * changes a source list sets the flag, and PrepareCalls rebuilds the copy only when it is set, so
 * repeated invocations without changes reuse the list as it stands.
 */
#include "ScriptApi/CoreModule/ListenerCallList.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
ListenerCall* CallAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<ListenerCall**>(osk::ListElementAddress(list, index));
}

// Keeps order and duplicates: a call added twice appears twice and runs twice.
void Append(osk::ListObject* to, osk::ListObject* from)
{
    for (int32_t i = 0; i < from->size; ++i)
    {
        ListenerCall* call = CallAt(from, i);
        osk::ListAdd(to, &call);
    }
}

// Compares by identity, not through Matches, so no script code runs during this search.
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

osk::Class* ListenerCallList::GetCallListClass()
{
    return osk::GetListClass(ListenerCall::GetClass());
}

void ListenerCallList::Ctor(ListenerCallList* self)
{
    self->m_StoredCalls = osk::NewList(GetCallListClass());
    self->m_RuntimeCalls = osk::NewList(GetCallListClass());
    self->m_ExecutingCalls = osk::NewList(GetCallListClass());
    // Starts stale, so the first PrepareCalls passes through the refill even if nothing was added.
    self->m_NeedsUpdate = true;
}

void ListenerCallList::AddStoredCall(ListenerCallList* self, ListenerCall* call)
{
    osk::ListAdd(NullChecked(self->m_StoredCalls.Get()), &call);
    self->m_NeedsUpdate = true;
}

void ListenerCallList::AddRuntimeCall(ListenerCallList* self, ListenerCall* call)
{
    osk::ListAdd(NullChecked(self->m_RuntimeCalls.Get()), &call);
    self->m_NeedsUpdate = true;
}

void ListenerCallList::RemoveRuntimeCalls(ListenerCallList* self, osk::Object* target, osk::Object* method)
{
    osk::ListObject* runtime = NullChecked(self->m_RuntimeCalls.Get());
    osk::ListObject* matching = osk::NewList(GetCallListClass());
    // All Matches calls finish before the runtime list is altered; if one raises, that list is
    // still complete.
    for (int32_t i = 0; i < runtime->size; ++i)
    {
        ListenerCall* call = CallAt(runtime, i);
        if (ListenerCall::Matches(NullChecked(call), target, method))
            osk::ListAdd(matching, &call);
    }
    // Remove-all in place: the kept calls move down in their order, the freed tail is cleared.
    int32_t kept = 0;
    // For calls A, B, C, D with B and D matching, A stays at 0, C moves to 1 and kept ends at 2;
    // slots 2 and 3 are then cleared. As kept never exceeds i, no unread call is overwritten.
    for (int32_t i = 0; i < runtime->size; ++i)
    {
        ListenerCall* call = CallAt(runtime, i);
        if (!Contains(matching, call))
            osk::SetArrayElement(runtime->items, kept++, call);
    }
    if (kept != runtime->size)
    {
        // Slots beyond the size would otherwise go on referencing the removed calls and keep them
        // from being collected.
        for (int32_t i = kept; i < runtime->size; ++i)
            osk::SetArrayElement(runtime->items, i, nullptr);
        runtime->size = kept;
        // As in a .NET list, the version step lets an enumerator in progress notice the change; it
        // is skipped when nothing was removed.
        ++runtime->version;
    }
    self->m_NeedsUpdate = true;
}

void ListenerCallList::ClearStoredCalls(ListenerCallList* self)
{
    osk::ListClear(NullChecked(self->m_StoredCalls.Get()));
    self->m_NeedsUpdate = true;
}

osk::ListObject* ListenerCallList::PrepareCalls(ListenerCallList* self)
{
    if (self->m_NeedsUpdate)
    {
        osk::ListClear(self->m_ExecutingCalls);
        // Appending the stored calls first is what gives them their place ahead of the runtime
        // calls.
        Append(self->m_ExecutingCalls, self->m_StoredCalls);
        Append(self->m_ExecutingCalls, self->m_RuntimeCalls);
        self->m_NeedsUpdate = false;
    }
    // This is the same list object each time, not a snapshot, so a caller that holds on to it sees
    // the next refill.
    return self->m_ExecutingCalls;
}

OSK_DEFINE_CLASS(ListenerCallList, kCoreModuleImageName, "TevraEngine.Events")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    const auto list = osk::TypeIs(&ListenerCallList::GetCallListClass);
    OSK_FIELD(m_StoredCalls, kPrivate, list);
    OSK_FIELD(m_RuntimeCalls, kPrivate, list);
    OSK_FIELD(m_ExecutingCalls, kPrivate, list);
    OSK_FIELD(m_NeedsUpdate, kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD(AddStoredCall, kReceiverFirst, "call");
    OSK_METHOD(AddRuntimeCall, kReceiverFirst, "call");
    OSK_METHOD(RemoveRuntimeCalls, kReceiverFirst, "target", osk::Param("method", &osk::GetMethodInfoClass));
    OSK_METHOD(ClearStoredCalls, kReceiverFirst);
    OSK_METHOD(PrepareCalls, kReceiverFirst, list);
}
} // namespace Events
} // namespace TevraEngine
