#pragma once
// Game.ControlAreaRanker: the base of the comparers that order control areas by how much they
// matter to a side. The main control area, the side's own area with the most occupied build
// sites, anchors the order; the rankers with a path table compare areas by the length of the
// navigation path from it. An area is own when the side owns it, neutral without an owner, and enemy otherwise.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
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

    // 0 own, 1 enemy, 2 neutral (a missing area counts as neutral).
    int32_t Standing(ControlArea* area);
    // -1, 0 or 1 as x is below, equal to or above y.
    static int32_t Ascending(float x, float y);
    // List<ControlArea>, the type of the lists rankers take.
    static osk::Class* AreaListClass();
    // The list's element at index, and its size (0 for no list).
    static ControlArea* AreaAt(osk::ListObject* areas, int32_t index);
    static int32_t CountOf(osk::ListObject* areas);
};
} // namespace Game
