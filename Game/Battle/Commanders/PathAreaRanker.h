#pragma once
// Game.PathAreaRanker: the base of the rankers that compare areas by the length of the
// navigation path from the main area, measured once between every pair of the areas they are
// built with (+infinity without a complete path, and for an area they were not built with). It
// holds the orders they share.
#include <cstdint>
#include "Game/Battle/Commanders/ControlAreaRanker.h"

namespace Game
{
struct PathAreaRanker : ControlAreaRanker
{
    OSK_CLASS(ControlAreaRanker);

    // Dictionary<ControlArea, Dictionary<ControlArea, float>>: for each area a, the path length
    // from a to each area b.
    osk::Ref<osk::DictionaryObject> pathTable;

    // Measures the path table of the areas (List<ControlArea>).
    void Ctor(TeamInfo* rankingSide, osk::ListObject* areas);
    template <class T>
    static T* Make(TeamInfo* rankingSide, osk::ListObject* areas)
    {
        auto* ranker = static_cast<T*>(osk::AllocateObject(T::GetClass()));
        ranker->Ctor(rankingSide, areas);
        return ranker;
    }

    static osk::DictionaryObject* BuildPathTable(osk::ListObject* areas);
    static osk::Class* PathTableClass();
    // The path length from the main area; +infinity without one, or when either is not in the
    // table.
    float Distance(ControlArea* area);

    // Own areas first (more occupied sites first, then nearer), then every other area, nearer
    // first.
    int32_t HoldOrder(ControlArea* a, ControlArea* b);
    // Own areas as in the hold order, then enemy areas, then neutral areas (nearer first). Enemy
    // areas go by more build sites first, then nearer; or, with occupiedEnemiesFirst, those
    // holding a structure first, nearer first, the rest without an order among them.
    int32_t AttackOrder(ControlArea* a, ControlArea* b, bool occupiedEnemiesFirst);
};
} // namespace Game
