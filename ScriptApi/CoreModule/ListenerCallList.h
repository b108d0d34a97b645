#pragma once
// TevraEngine.Events.ListenerCallList: the calls of one event, the stored ones (made from the
// event's serialized listeners) apart from the runtime ones (added by script code), and the
// merged list an invocation walks. Changes mark the merged list stale; it is refilled in place
// at the next preparation, so calls added or removed while an invocation walks it take effect
// at the next invocation. Stored calls always run before runtime calls.
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ListenerCall.h"

namespace TevraEngine
{
namespace Events
{
struct ListenerCallList : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::ListObject> m_StoredCalls;
    osk::Ref<osk::ListObject> m_RuntimeCalls;
    osk::Ref<osk::ListObject> m_ExecutingCalls;
    bool m_NeedsUpdate;

    // The list class of ListenerCall.
    static osk::Class* GetCallListClass();
    static void Ctor(ListenerCallList* self);
    static void AddStoredCall(ListenerCallList* self, ListenerCall* call);
    static void AddRuntimeCall(ListenerCallList* self, ListenerCall* call);
    // Removes every runtime call made for the target and method; stored calls stay.
    static void RemoveRuntimeCalls(ListenerCallList* self, osk::Object* target, osk::Object* method);
    static void ClearStoredCalls(ListenerCallList* self);
    static osk::ListObject* PrepareCalls(ListenerCallList* self);
};
} // namespace Events
} // namespace TevraEngine
