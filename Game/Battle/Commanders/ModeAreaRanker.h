#pragma once
// Game.ModeAreaRanker: the commander's ranker, whose order follows its mode: 0 holds (the hold
// order), 1 attacks (the attack order), 2 goes for resources: areas the side does not own that
// have a resource point come first (neutral before enemy, then nearer to the main area), then
// the own areas, then the other areas (neutral before enemy). Any other mode holds.
#include <cstdint>
#include "Game/Battle/Commanders/PathAreaRanker.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct ModeAreaRanker : PathAreaRanker
{
    OSK_CLASS(PathAreaRanker);

    static constexpr const char* kDistanceSeparator = " -> ";

    int32_t mode; // set by the commander
    // Dictionary<ControlArea, ResourceDeposit>: each point under the area nearest to it (the first
    // point of an area kept).
    osk::Ref<osk::DictionaryObject> resourceIndex;

    // The path table of the areas (List<ControlArea>) and the resource index of the points
    // (ResourceDeposit[]) are built at once.
    void Ctor(TeamInfo* rankingSide, osk::ListObject* areas, osk::Array* resourcePoints);
    static ModeAreaRanker* New(TeamInfo* rankingSide, osk::ListObject* areas, osk::Array* resourcePoints);
    // Override: by mode; no order without a main area.
    int32_t Compare(ControlArea* a, ControlArea* b);
    int32_t ResourceOrder(ControlArea* a, ControlArea* b);
    bool HasResource(ControlArea* area);
    // Logs one line per area measured from the given one: its name, the separator, the length.
    void PrintDistances(ControlArea* area);
    // The area of the list nearest to the point in a straight line (the first of equals); null for
    // an empty list.
    static ControlArea* NearestArea(osk::ListObject* areas, TevraEngine::Vector3 point);
};
} // namespace Game
