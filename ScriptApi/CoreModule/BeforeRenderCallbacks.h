#pragma once
// TevraEngine.BeforeRenderCallbacks: the callbacks that run once per frame ahead of rendering
// (Application.InvokeOnBeforeRender). The entry list is made by the class's static constructor
// and serves as its own lock; entries run in list order, kept sorted by their order numbers
// (equal numbers in registration order).
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/ListenerCall.h"

namespace TevraEngine
{
struct BeforeRenderCallbacks;

// One entry of the list, a value type (BeforeRenderCallbacks.Entry).
struct BeforeRenderEntry
{
    OSK_STRUCT;
    int32_t order;
    osk::Ref<Events::ListenerAction> callback;
};

struct BeforeRenderCallbacks : osk::Object
{
    OSK_CLASS(osk::Object);
    using Entry = BeforeRenderEntry;

    static osk::Class* GetEntryClass() { return Entry::GetClass(); }
    static void ClassConstructor();
    // The entry list (the static constructor runs first).
    static osk::ListObject* GetEntries();
    // Adds the callback after every entry of a lower or equal order; a null callback is refused
    // with ArgumentNullException.
    static void Register(Events::ListenerAction* callback, int32_t order);
    // Removes the entries of an equal callback (same target and method).
    static void Unregister(Events::ListenerAction* callback);
    // Calls the entries' callbacks in list order under the list's lock, skipping null ones; the
    // count is read again at every step. A callback's exception leaves the lock and propagates.
    static void Invoke();
};
} // namespace TevraEngine
