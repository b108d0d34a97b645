#pragma once
// Sorting a list of script references in place, stably, by a comparison that answers above zero
// when its first argument belongs after its second. An insertion sort: the game's lists (queued
// tasks, battle groups, control areas) are short, and their elements never leave the
// collector's sight while they move.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace Game
{
template <class T, class Compare>
void StableSortList(osk::ListObject* list, Compare compare)
{
    if (list == nullptr || list->items == nullptr)
        return;
    T** items = osk::ArrayElements<T*>(list->items);
    for (int32_t i = 1; i < list->size; ++i)
    {
        T* moving = items[i];
        int32_t j = i;
        while (j > 0 && compare(items[j - 1], moving) > 0)
        {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    osk::WriteBarrier(items, list->items);
}
} // namespace Game
