#pragma once
// The stored (serialized) listeners of TevraEngine.Events events: each names a target engine
// object, a method name, how the event's arguments are passed (ListenerArgumentMode) and the
// fixed argument where one is passed, and whether it runs at all (its call state). They become
// listener calls by reflection when an event first runs after it was created or loaded.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/ListenerCall.h"
#include "ScriptApi/CoreModule/ListenerCallList.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace Events
{
struct TevraEventBase;

// How a stored listener is called.
enum ListenerArgumentMode : int32_t
{
    kListenerEventDefined = 0, // the event's own arguments
    kListenerVoid = 1,         // no argument
    kListenerObject = 2,       // a stored engine object
    kListenerInt = 3,
    kListenerFloat = 4,
    kListenerString = 5,
    kListenerBool = 6,
};
OSK_ENUM(ListenerArgumentMode);

// TevraEngine.ISerializationCallbackReceiver: what a class implements to hear of its fields being
// written and read.
struct ISerializationCallbackReceiver : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnBeforeSerialize();
    void OnAfterDeserialize();
};

// The fixed argument of a stored listener; the type name is kept tidy (assembly version,
// culture and key dropped) before it is written and after it is read.
struct StoredArgument : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<TevraEngine::Object> m_ObjectArgument;
    osk::Ref<osk::String> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    osk::Ref<osk::String> m_StringArgument;
    bool m_BoolArgument;

    static void Ctor(StoredArgument* self);
    static void OnBeforeSerialize(StoredArgument* self);
    static void OnAfterDeserialize(StoredArgument* self);
    static void TidyTypeName(StoredArgument* self);
    // The class the type name names: a name without an assembly is looked for in the core
    // module first, then in the class library; TevraEngine.Object when it names nothing.
    static osk::Class* ResolveArgumentClass(StoredArgument* self);

    // The read accessors of the fields.
    static TevraEngine::Object* get_objectArgument(StoredArgument* self) { return self->m_ObjectArgument; }
    static osk::String* get_objectArgumentAssemblyTypeName(StoredArgument* self)
    {
        return self->m_ObjectArgumentAssemblyTypeName;
    }
    static int32_t get_intArgument(StoredArgument* self) { return self->m_IntArgument; }
    static float get_floatArgument(StoredArgument* self) { return self->m_FloatArgument; }
    static osk::String* get_stringArgument(StoredArgument* self) { return self->m_StringArgument; }
    static bool get_boolArgument(StoredArgument* self) { return self->m_BoolArgument; }
};

struct StoredListener : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<TevraEngine::Object> m_Target;
    osk::Ref<osk::String> m_MethodName;
    int32_t m_Mode; // a ListenerArgumentMode
    osk::Ref<StoredArgument> m_Arguments;
    int32_t m_CallState; // 0 disables the listener

    // A null target and method name, mode 0, new arguments, call state 2.
    static void Ctor(StoredListener* self);
    // The target is alive and the method name is not empty.
    static bool IsValid(StoredListener* self);
    // The listener's call for the event, or null when it is disabled or its method is not found.
    static ListenerCall* MakeRuntimeCall(StoredListener* self, TevraEventBase* event);
    // A BoundArgumentCall<T> over the stored object's class, made by reflection; an object that
    // is alive but not of that class is passed as null.
    static ListenerCall* MakeEngineObjectCall(osk::Object* target, osk::Object* method, StoredArgument* arguments);
};

struct StoredListenerGroup : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::ListObject> m_Listeners;

    static osk::Class* GetListenerListClass();
    static void Ctor(StoredListenerGroup* self);
    // The calls of the valid, enabled and resolvable listeners, in list order, as stored calls.
    static void AddRuntimeCalls(StoredListenerGroup* self, ListenerCallList* calls, TevraEventBase* event);
};

inline osk::Class* GetSerializationCallbackReceiverClass()
{
    return ISerializationCallbackReceiver::GetClass();
}
inline osk::Class* GetListenerArgumentModeClass()
{
    return OskEnumClass(static_cast<ListenerArgumentMode*>(nullptr));
}
} // namespace Events
} // namespace TevraEngine
