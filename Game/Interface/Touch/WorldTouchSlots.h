#pragma once
// The per-finger slots of the world touch elements, whatever their kind: the slot of a finger
// index (null outside the array or for an empty entry), how many fingers are down, the repeat-tap
// timers' tick, and letting go of every held object.
#include <cstdint>
#include "Game/Interface/Touch/WorldTouchMath.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
template <class Slot>
Slot* SlotAt(osk::Array* slots, int32_t index)
{
    if (slots == nullptr || index < 0 || static_cast<int64_t>(index) >= static_cast<int64_t>(slots->length))
        return nullptr;
    return osk::ArrayElements<Slot*>(slots)[index];
}

// Calls visit(slot) for every slot there is, in index order.
template <class Slot, class Visit>
void ForEachSlot(osk::Array* slots, Visit visit)
{
    for (int32_t i = 0; slots != nullptr && i < static_cast<int32_t>(slots->length); ++i)
        if (Slot* slot = SlotAt<Slot>(slots, i))
            visit(slot);
}

template <class Slot>
int32_t CountActiveSlots(osk::Array* slots)
{
    int32_t count = 0;
    ForEachSlot<Slot>(slots, [&count](Slot* slot) { count += IsActiveStart(slot->startPosition) ? 1 : 0; });
    return count;
}

template <class Slot>
void TickSlotTimers(osk::Array* slots)
{
    ForEachSlot<Slot>(slots, [](Slot* slot) { TickTapTimer(slot->tapTimer, slot->tapCount); });
}

// Clears the slot's held object and raises canceled with it, when it holds one that is there.
template <class Slot, class Event, class Present>
void CancelHold(Slot* slot, const Event& canceled, Present present)
{
    if (!present(slot->tracked))
        return;
    decltype(slot->tracked.operator->()) held = slot->tracked;
    slot->tracked = nullptr;
    canceled.Raise(held);
}
} // namespace Game
