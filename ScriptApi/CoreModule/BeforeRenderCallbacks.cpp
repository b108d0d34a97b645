/*
 * Keeps a list of callbacks sorted by order number and calls them in turn. Registering inserts
 * into the sorted list, unregistering compacts it in place, and invoking walks it from the front.
 * All three get the list through GetEntries, which makes sure the static constructor has created
 * it, and hold the list's monitor while they work.
 */
#include "ScriptApi/CoreModule/BeforeRenderCallbacks.h"
#include <cstddef>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Monitor.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{

// The static field: a collector root.
osk::ListObject* s_Entries = nullptr;

// Holds the list's monitor for a scope, also when a callback raises.
class ListLock
{
public:
    explicit ListLock(osk::ListObject* list) : m_List(list) { osk::MonitorEnter(m_List); }
    ~ListLock() { osk::MonitorExit(m_List); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    osk::ListObject* m_List;
};

BeforeRenderCallbacks::Entry* EntryAt(osk::ListObject* list, int32_t index)
{
    return static_cast<BeforeRenderCallbacks::Entry*>(osk::ListElementAddress(list, index));
}

// Stores an entry at an index within the list's size, the callback through the write barrier.
void StoreEntry(osk::ListObject* list, int32_t index, const BeforeRenderCallbacks::Entry& entry)
{
    BeforeRenderCallbacks::Entry* slot = EntryAt(list, index);
    slot->order = entry.order;
    slot->callback = entry.callback;
}
osk::Class* EntryListClass()
{
    return osk::GetListClass(BeforeRenderEntry::GetClass());
}
} // namespace

void BeforeRenderCallbacks::ClassConstructor()
{
    osk::StoreReference(&s_Entries, osk::NewList(EntryListClass()));
}

osk::ListObject* BeforeRenderCallbacks::GetEntries()
{
    // Until the static constructor has run, s_Entries is null, and the callers lock and read the
    // list without a check of their own.
    RunClassConstructorCheck(GetClass());
    return s_Entries;
}

void BeforeRenderCallbacks::Register(Events::ListenerAction* callback, int32_t order)
{
    if (callback == nullptr)
        RaiseArgumentNullException("callback");
    osk::ListObject* list = GetEntries();
    ListLock lock(list);
    int32_t position = 0;
    // The comparison includes equality, so a new entry lands behind its equals: with orders 0, 5,
    // 5, 10, adding 5 gives position 3.
    while (position < list->size && EntryAt(list, position)->order <= order)
        ++position;
    const Entry added = {order, callback};
    osk::ListAdd(list, &added);
    // ListAdd has made the list one longer; entries now move up from the back, so that none is
    // overwritten before it is copied. In the example above, 10 moves from slot 3 to slot 4 and
    // the new entry takes slot 3. When the position is the end, nothing moves.
    for (int32_t i = list->size - 1; i > position; --i)
        StoreEntry(list, i, *EntryAt(list, i - 1));
    StoreEntry(list, position, added);
}

void BeforeRenderCallbacks::Unregister(Events::ListenerAction* callback)
{
    osk::ListObject* list = GetEntries();
    ListLock lock(list);
    int32_t kept = 0;
    for (int32_t i = 0; i < list->size; ++i)
    {
        const Entry entry = *EntryAt(list, i);
        // A null callback matches nothing, so the list stays as it was. Since kept never passes i,
        // writing back cannot overtake reading: removing A from A, B, A, C leaves B, C and kept at
        // 2.
        if (callback != nullptr && osk::DelegatesEqual(entry.callback, callback))
            continue;
        StoreEntry(list, kept++, entry);
    }
    if (kept == list->size)
        return;
    // The freed tail is zeroed so that it no longer refers to removed callbacks. This must come
    // before the size changes, because the byte count is taken from the old size.
    std::memset(static_cast<void*>(EntryAt(list, kept)), 0, sizeof(Entry) * static_cast<size_t>(list->size - kept));
    list->size = kept;
    ++list->version;
}

void BeforeRenderCallbacks::Invoke()
{
    osk::ListObject* list = GetEntries();
    ListLock lock(list);
    for (int32_t i = 0; i < list->size; ++i)
    {
        // Read into a local before the call, as the callback may itself change the list.
        Events::ListenerAction* callback = EntryAt(list, i)->callback;
        if (callback != nullptr)
            Events::ListenerAction::Invoke(callback);
    }
}

OSK_DEFINE_NAMED_CLASS(BeforeRenderEntry, "Entry", kCoreModuleImageName, "TevraEngine")
{
    d.NestedIn<BeforeRenderCallbacks>();
    OSK_FIELD(order);
    OSK_FIELD(callback);
}

OSK_DEFINE_CLASS(BeforeRenderCallbacks, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    d.Field("s_Entries", &s_Entries, osk::kPrivate, osk::TypeIs(&EntryListClass));
    d.ClassConstructor(&BeforeRenderCallbacks::ClassConstructor);
    OSK_METHOD(Register, "callback", "order");
    OSK_METHOD(Unregister, "callback");
    OSK_METHOD(Invoke);
}
} // namespace TevraEngine
