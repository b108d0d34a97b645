/*
 * Passes the engine's culling events on to a script delegate and makes the finaliser a fallback
 * for disposal. The engine calls SendEvents with a raw array, and the delegate has run for its
 * elements before SendEvents returns. Both the finaliser and disposal turn on m_Ptr: once it is
 * zero, Finalize makes no engine call.
 */
#include "ScriptApi/CoreModule/CullingGroup.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(osk::Object*)> s_FinalizerFailure("TevraEngine.CullingGroup::FinalizerFailure()");
} // namespace

void CullingGroup::FinalizerFailure(CullingGroup* self)
{
    s_FinalizerFailure.Resolve()(self);
}

void CullingGroup::Finalize(osk::Object* self)
{
    // The base finaliser (the class library's object finaliser) does nothing, so an exception
    // from the report simply propagates to the finaliser thread, which logs it.
    CullingGroup* group = static_cast<CullingGroup*>(self);
    if (group->m_Ptr != 0)
        FinalizerFailure(group);
}

void CullingGroup::SendEvents(CullingGroup* cullingGroup, intptr_t eventsPtr, int32_t count)
{
    NullChecked(cullingGroup);
    // With no handler or no events the array is not read, so eventsPtr does not matter in those
    // cases.
    if (cullingGroup->m_OnStateChanged == nullptr || count <= 0)
        return;
    CullingGroupEvent* events = reinterpret_cast<CullingGroupEvent*>(eventsPtr);
    for (int32_t i = 0; i < count; ++i)
    {
        // The handler is read afresh for each event, since the previous call may have changed it:
        // if the call for event 0 of 3 clears it, NullChecked raises before event 1 is delivered.
        osk::Delegate* handler = NullChecked(cullingGroup->m_OnStateChanged.Get());
        // The struct goes in by address, pointing straight into the engine's array, so that array
        // must stay valid during the calls.
        void* args[] = {&events[i]};
        osk::InvokeDelegate(handler, args, nullptr);
    }
}

OSK_DEFINE_CLASS(CullingGroupEvent, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_Index, kPrivate);
    OSK_FIELD(m_PrevState, kPrivate);
    OSK_FIELD(m_ThisState, kPrivate);
}

OSK_DEFINE_NAMED_CLASS(CullingGroupStateChangedHandler, "StateChangedHandler", kCoreModuleImageName, "TevraEngine")
{
    d.NestedIn<CullingGroup>().Sealed();
}

OSK_DEFINE_CLASS(CullingGroup, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.Finalizer(&CullingGroup::Finalize);
    OSK_FIELD(m_Ptr, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_OnStateChanged, kPrivate);
    OSK_METHOD(FinalizerFailure, kPrivate, osk::kReceiverFirst);
    OSK_METHOD(SendEvents, kPrivate, "cullingGroup", osk::Param("eventsPtr", osk::IntPtrClass), "count");
}
} // namespace TevraEngine
