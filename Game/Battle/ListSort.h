#pragma once
// Sorts a script list of object references in place by a comparison (negative: a before b):
// a stable insertion sort, for the short lists of the battle logic, whose elements never leave
// the collector's sight while they move.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
template <class T, class Compare>
void SortList(osk::ListObject* list, Compare&& compare)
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
