#pragma once
// Game.ControlAreaRanker: the base of the comparers that order control areas by how much they
// matter to a side. The main control area, the side's own area with the most occupied build
// sites, anchors the order: the rankers with a path table compare areas by the length of the
// navigation path from it (+infinity without a path, or for an area they were not built with).
// An area is own when the side owns it, neutral without an owner, and enemy otherwise.
#include <cstdint>
#include "Game/Battle/TeamInfo.h"
#include "Game/Units/ControlArea.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct ControlAreaRanker : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<TeamInfo> side;
    osk::Ref<ControlArea> mainArea; // null until chosen

    void Ctor(TeamInfo* rankingSide);

    ControlArea* GetMainArea();
    void SetMainArea(ControlArea* area);
    // The area's build sites that have an occupant.
    static int32_t OccupiedSites(ControlArea* area);
    // OccupiedSites of the main area, 0 without one.
    int32_t MainAreaScore();
    // An own area of the list becomes main only with strictly more occupied sites than the
    // current main area has now, whoever owns it by then.
    void ChooseMainArea(osk::ListObject* areas);
    // Abstract: negative when a ranks before b, positive after, 0 for no order between them.
    int32_t Compare(ControlArea* a, ControlArea* b);
    // Sorts the list (List<ControlArea>) in place by Compare; areas without an order between
    // them keep theirs.
    void Sort(osk::ListObject* areas);

    // The navigation path table of the areas: for each area a, a dictionary from each area b to
    // the path length from a to b (+infinity without a complete path).
    static osk::DictionaryObject* BuildPathTable(osk::ListObject* areas);
    // table[mainArea][area]; +infinity when either is not in the table.
    float Distance(osk::DictionaryObject* table, ControlArea* area);
    // 0 own, 1 enemy, 2 neutral.
    int32_t Standing(ControlArea* area);

    // The orders the rankers share, over a path table; each expects a main area.
    // Own areas first (more occupied sites first, then nearer), then every other area, nearer
    // first.
    int32_t HoldOrder(ControlArea* a, ControlArea* b, osk::DictionaryObject* table);
    // Own areas as in the hold order, then enemy areas by the given order, then neutral areas,
    // nearer first.
    int32_t AttackOrder(ControlArea* a, ControlArea* b, osk::DictionaryObject* table, bool occupiedEnemiesFirst);
    // -1, 0 or 1 as x is below, equal to or above y.
    static int32_t Ascending(float x, float y);
};
} // namespace Game
