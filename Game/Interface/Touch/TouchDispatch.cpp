/*
 * Hands each touch record to a single handler and keeps later records of that finger with the same
 * one. DispatchTouch works on two script objects the caller owns: a list of handlers sorted by
 * depth and an array of captures indexed by finger id. A finger with a living capture skips the
 * search; otherwise the first handler whose HitTest and HandleTouch both return true becomes the
 * capture. AddTouchHandler supplies the order that this search relies on.
 */
#include "Game/Interface/Touch/TouchDispatch.h"
#include "Game/Interface/Touch/HandlerDepthComparer.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
// List elements are references, so the element address points to a handler pointer and is
// dereferenced once. The callers keep the index below the list's size.
ITouchHandler* HandlerAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<ITouchHandler**>(osk::ListElementAddress(list, index));
}

// An engine object among the handlers whose native object is gone (destroyed while it held a
// finger, say).
bool IsDestroyed(ITouchHandler* handler)
{
    // A handler that is not an engine object has no native side to lose, so it never counts as
    // destroyed.
    if (!osk::IsSubclassOf(handler->klass, TevraEngine::Object::GetClass(), false))
        return false;
    return !TevraEngine::Object::op_Implicit(static_cast<TevraEngine::Object*>(static_cast<osk::Object*>(handler)));
}
} // namespace

osk::Class* TouchHandlerListClass()
{
    return osk::GetListClass(ITouchHandler::GetClass());
}

osk::ListObject* NewTouchHandlerList()
{
    return osk::NewList(TouchHandlerListClass());
}

osk::Class* CaptureSlotsClass()
{
    return osk::GetArrayClass(ITouchHandler::GetClass(), 1);
}

osk::Array* NewCaptureSlots()
{
    // Ids 0 to 4 have a slot. DispatchTouch checks a finger against kMaxTouchSlots and not against
    // the array's own length, so an array made elsewhere needs as many elements.
    return osk::NewArray(ITouchHandler::GetClass(), kMaxTouchSlots);
}

bool DispatchTouch(osk::ListObject* handlers, osk::Array* captures, int32_t maxTouches, const TouchRecord& record)
{
    const int32_t finger = record.fingerId;
    if (finger < 0 || finger >= maxTouches || finger >= kMaxTouchSlots || captures == nullptr || handlers == nullptr)
        return false;
    ITouchHandler** slots = osk::ArrayElements<ITouchHandler*>(captures);
    ITouchHandler* captured = slots[finger];
    // A destroyed handler gives its finger back; the record goes on as if never captured.
    if (captured != nullptr && IsDestroyed(captured))
    {
        slots[finger] = nullptr;
        captured = nullptr;
    }
    if (captured != nullptr)
    {
        // The handler's answer is ignored: a captured record counts as taken even when HandleTouch
        // returns false, and no other handler sees it. The slot is emptied after the call, so the
        // handler gets the end of its own gesture.
        osk::CallVirtual<&ITouchHandler::HandleTouch>(captured, record);
        if (record.phase == kTouchEnded)
            slots[finger] = nullptr;
        return true;
    }
    for (int32_t i = 0; i < handlers->size; ++i)
    {
        ITouchHandler* handler = HandlerAt(handlers, i);
        if (handler == nullptr || IsDestroyed(handler))
            continue;
        // HitTest only filters. A handler that is hit but returns false from HandleTouch lets the
        // record fall through to the next one.
        if (!osk::CallVirtual<&ITouchHandler::HitTest>(handler, record.ray))
            continue;
        if (osk::CallVirtual<&ITouchHandler::HandleTouch>(handler, record))
        {
            slots[finger] = handler;
            // The slot is written through a raw pointer, so the collector has to be told of the
            // new reference.
            osk::WriteBarrier(&slots[finger], handler);
            return true;
        }
    }
    return false;
}

// Adding a handler that is already listed does nothing, not even a new sort.
void AddTouchHandler(osk::ListObject* handlers, ITouchHandler* handler)
{
    for (int32_t i = 0; i < handlers->size; ++i)
    {
        if (HandlerAt(handlers, i) == handler)
            return;
    }
    osk::ListAdd(handlers, &handler);
    // A stable insertion sort by depth, read afresh on every add: depths changed since the last
    // add take effect now.
    ITouchHandler** items = osk::ArrayElements<ITouchHandler*>(handlers->items);
    for (int32_t i = 1; i < handlers->size; ++i)
    {
        ITouchHandler* moving = items[i];
        int32_t j = i;
        // Strictly greater keeps handlers of equal depth in the order they were added. With depths
        // 1, 3 and a new 2, the 3 moves up one place and the 2 lands between them.
        while (j > 0 && CompareHandlerDepth(items[j - 1], moving) > 0)
        {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    osk::WriteBarrier(items, handlers->items);
}

// Stopping at the first match is enough, because AddTouchHandler refuses duplicates. Removal
// leaves the order of the rest intact, so no sort follows.
bool RemoveTouchHandler(osk::ListObject* handlers, ITouchHandler* handler)
{
    for (int32_t i = 0; i < handlers->size; ++i)
    {
        if (HandlerAt(handlers, i) == handler)
        {
            osk::ListRemoveAt(handlers, i);
            return true;
        }
    }
    return false;
}
} // namespace Game
