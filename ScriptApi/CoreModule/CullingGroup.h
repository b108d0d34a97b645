#pragma once
// TevraEngine.CullingGroup, the script face of an engine culling group: it holds the engine
// group through its native pointer (zero once disposed) and a state-changed handler, receives
// the engine's batches of TevraEngine.CullingGroupEvent through SendEvents, and reports from its
// finaliser a group that was never disposed.
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// One state change of a sphere of the group, as the engine fills it.
struct CullingGroupEvent
{
    OSK_STRUCT;
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
    uint8_t m_Padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the engine's event is 8 bytes");

// CullingGroup/StateChangedHandler, the delegate class of the handler.
struct CullingGroupStateChangedHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct CullingGroup : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_Ptr;                                         // the engine group; 0 once disposed
    osk::Ref<CullingGroupStateChangedHandler> m_OnStateChanged; // or null

    static osk::Class* GetStateChangedHandlerClass() { return CullingGroupStateChangedHandler::GetClass(); }

    // Reports the undisposed group to the engine, which frees it.
    static void FinalizerFailure(CullingGroup* self);
    // The finaliser: FinalizerFailure when the group was not disposed.
    static void Finalize(osk::Object* self);
    // Engine-called: hands events[0..count) to the handler, one call per event in array order.
    static void SendEvents(CullingGroup* cullingGroup, intptr_t eventsPtr, int32_t count);
};
} // namespace TevraEngine
