#pragma once
// TevraEngine.Events events: objects that script classes keep in serialized fields and that call
// their listeners when invoked, the stored listeners first (made into calls by reflection on the
// first invocation after the event was created or loaded), then the listeners script code
// subscribed. TevraEvent takes no argument; TevraEvent<T0> to TevraEvent<T0,T1,T2,T3> fix the
// argument classes. Main thread only.
#include <cstdint>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/ListenerCallList.h"
#include "ScriptApi/CoreModule/StoredListeners.h"

namespace TevraEngine
{
namespace Events
{
struct TevraEventBase : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<ListenerCallList> m_Calls;
    osk::Ref<StoredListenerGroup> m_PersistentListeners;
    bool m_CallsDirty;

    static void Ctor(TevraEventBase* self);
    static void AddRuntimeCall(TevraEventBase* self, ListenerCall* call);
    static void RemoveRuntimeCalls(TevraEventBase* self, osk::Object* target, osk::Object* method);
    static osk::Object* ResolveListenerMethod(TevraEventBase* self, StoredListener* listener);
    // By mode: the event's own arguments (FindEventMethod), none, the argument class (null
    // counts as TevraEngine.Object), Int32, Single, String or Boolean; null for other modes.
    static osk::Object* ResolveListenerMethod(TevraEventBase* self, osk::String* name, osk::Object* target,
                                              int32_t mode, osk::Object* argumentType);
    // An instance method (public or not) of the target's class or a base below the root, taking
    // the argument classes, whose parameters agree with them in being primitive; null when none.
    static osk::Object* FindMatchingMethod(osk::Object* target, osk::String* name, osk::Array* argumentTypes);
    static void RebuildStoredCalls(TevraEventBase* self);
    static void MarkStoredCallsDirty(TevraEventBase* self);
    static osk::ListObject* CollectCalls(TevraEventBase* self);
    static void OnBeforeSerialize(TevraEventBase* self);
    static void OnAfterDeserialize(TevraEventBase* self);
    static osk::String* ToString(TevraEventBase* self);
    // The event's own operations, through its class.
    static osk::Object* FindEventMethod(TevraEventBase* self, osk::String* name, osk::Object* target);
    static ListenerCall* MakeEventCall(TevraEventBase* self, osk::Object* target, osk::Object* method);
};

// TevraEvent and every TevraEvent<T0..>: the array a listener that takes neither the event's
// typed call nor no argument is invoked with, made once.
struct TevraEvent : TevraEventBase
{
    OSK_CLASS(TevraEventBase);
    osk::Ref<osk::Array> m_InvokeArray;

    static void Ctor(TevraEvent* self);
    // Listeners of script code: a call made from the action, and removal of every runtime call
    // made for the action's target and method (a null action raises NullReferenceException).
    static void Subscribe(TevraEvent* self, osk::Delegate* action);
    static void Unsubscribe(TevraEvent* self, osk::Delegate* action);
    // Calls every listener with the arguments (the runtime's argument pointers, one per argument
    // class of the event; none for TevraEvent). Listener exceptions end the invocation.
    static void Invoke(TevraEvent* self, void** arguments);
};

// TevraEvent<T0..> for one to four argument classes, and the open definitions.
osk::Class* GetTevraEventClass(const std::vector<osk::Class*>& arguments);
osk::Class* GetTevraEventDefinition(int count);
// A new event of the class (TevraEvent or a TevraEvent<T0..>), its constructor run.
TevraEvent* NewTevraEvent(osk::Class* eventClass);
} // namespace Events
} // namespace TevraEngine
