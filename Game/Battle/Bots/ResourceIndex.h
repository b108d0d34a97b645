#pragma once
// What the collector-buying bot modules share about the map's resource deposits: each deposit
// belongs to the control area nearest to it, a deposit whose area carries the side's tag is the
// side's, and an area takes another collector while its deposit holds enough for one more.
#include <cstdint>
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
// Dictionary<ResourceDeposit, ControlArea>, the index's type.
osk::Class* ResourceIndexClass();
osk::DictionaryObject* NewResourceIndex();
// The elements of an array or a list of objects, as the index's functions take them.
template <class T>
struct ObjectSpan
{
    T* const* items;
    int64_t count;
};
template <class T>
ObjectSpan<T> SpanOf(osk::Array* array)
{
    return array != nullptr ? ObjectSpan<T>{osk::ArrayElements<T*>(array), static_cast<int64_t>(array->length)}
                            : ObjectSpan<T>{nullptr, 0};
}
template <class T>
ObjectSpan<T> SpanOf(osk::ListObject* list)
{
    return list != nullptr ? ObjectSpan<T>{osk::ArrayElements<T*>(list->items), list->size} : ObjectSpan<T>{nullptr, 0};
}

// Maps every deposit to the nearest of the areas (straight-line distance, first of equals).
// Deposits get no entry when there is no area.
void FillResourceIndex(osk::DictionaryObject* index, ObjectSpan<ResourceDeposit> deposits,
                       ObjectSpan<ControlArea> areas);
// The deposit's area in the index; null when it has none.
ControlArea* IndexedArea(osk::DictionaryObject* index, ResourceDeposit* deposit);
// Whether the area carries the tag.
bool IsOwnArea(ControlArea* area, osk::String* tag);
// The mean fullness of the indexed deposits whose area carries the tag; 0 when there is none.
float MeanRemaining(osk::DictionaryObject* index, ObjectSpan<ResourceDeposit> deposits, osk::String* tag);
// Whether the area can take another collector for a deposit of the given fullness: with m
// collectors there already, fullness × perPoint (0 once the area holds its limit of them) must
// exceed m.
bool CanTakeCollector(ControlArea* area, TunedBehaviour* collector, float fullness, int32_t perPoint);
} // namespace Game
