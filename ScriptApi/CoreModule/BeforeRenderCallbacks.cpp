#include "ScriptApi/CoreModule/BeforeRenderCallbacks.h"
#include <cstddef>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Monitor.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;

osk::Class* s_Class = nullptr;
osk::Class* s_EntryClass = nullptr;
osk::Class* s_EntryListClass = nullptr;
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
    osk::StoreReference(&slot->callback, entry.callback);
}
} // namespace

osk::Class* BeforeRenderCallbacks::GetClass()
{
    return s_Class;
}

osk::Class* BeforeRenderCallbacks::GetEntryClass()
{
    return s_EntryClass;
}

void BeforeRenderCallbacks::ClassConstructor()
{
    osk::StoreReference(&s_Entries, osk::NewList(s_EntryListClass));
}

osk::ListObject* BeforeRenderCallbacks::GetEntries()
{
    RunClassConstructorCheck(s_Class);
    return s_Entries;
}

void BeforeRenderCallbacks::Register(Events::ListenerAction* callback, int32_t order)
{
    if (callback == nullptr)
        RaiseArgumentNullException("callback");
    osk::ListObject* list = GetEntries();
    ListLock lock(list);
    int32_t position = 0;
    while (position < list->size && EntryAt(list, position)->order <= order)
        ++position;
    const Entry added = {order, callback};
    osk::ListAdd(list, &added);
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
        if (callback != nullptr && osk::DelegatesEqual(entry.callback, callback))
            continue;
        StoreEntry(list, kept++, entry);
    }
    if (kept == list->size)
        return;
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
        Events::ListenerAction* callback = EntryAt(list, i)->callback;
        if (callback != nullptr)
            Events::ListenerAction::Invoke(callback);
    }
}

void DefineBeforeRenderCallbacks(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* action = osk::ByVal(Events::ListenerAction::GetClass());
    osk::ClassBuilder builder = StaticClassBuilder(image, "BeforeRenderCallbacks");
    osk::Class* klass = builder.GetClass();
    s_EntryClass =
        osk::ClassBuilder(image, "TevraEngine", "Entry", sizeof(osk::Object) + sizeof(BeforeRenderCallbacks::Entry))
            .NestedIn(klass)
            .ValueType(sizeof(BeforeRenderCallbacks::Entry))
            .Field("order", osk::ByVal(c.int32), static_cast<int32_t>(osk::kObjectHeaderSize))
            .Field("callback", action,
                   static_cast<int32_t>(osk::kObjectHeaderSize + offsetof(BeforeRenderCallbacks::Entry, callback)))
            .Done();
    s_EntryListClass = osk::GetListClass(s_EntryClass);
    s_Class = builder
                  .StaticField("s_Entries", osk::ByVal(s_EntryListClass), &s_Entries,
                               osk::kFieldAttributePrivate | osk::kFieldAttributeStatic)
                  .ClassConstructor(&BeforeRenderCallbacks::ClassConstructor)
                  .Method("Register", &osk::StaticInvoker<&BeforeRenderCallbacks::Register>::Invoke, v,
                          {{"callback", action}, {"order", osk::ByVal(c.int32)}}, kPublicStatic)
                  .Method("Unregister", &osk::StaticInvoker<&BeforeRenderCallbacks::Unregister>::Invoke, v,
                          {{"callback", action}}, kPublicStatic)
                  .Method("Invoke", &osk::StaticInvoker<&BeforeRenderCallbacks::Invoke>::Invoke, v, {}, kPublicStatic)
                  .Done();
}

namespace
{
// After the event classes, whose listener delegate the entries hold.
osk::ImageRegistration s_BeforeRenderPart(kCoreModuleImageName, &DefineBeforeRenderCallbacks,
                                          kCoreModuleServicesPart + 1);
} // namespace
} // namespace TevraEngine
