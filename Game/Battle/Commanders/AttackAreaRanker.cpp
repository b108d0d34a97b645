/*
 * Plugs the attack order into the ranking that PathAreaRanker provides: only Compare differs, and
 * construction is passed straight to the base.
 */
#include "Game/Battle/Commanders/AttackAreaRanker.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void AttackAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas)
{
    PathAreaRanker::Ctor(rankingSide, areas);
}

AttackAreaRanker* AttackAreaRanker::New(TeamInfo* rankingSide, osk::ListObject* areas)
{
    return Make<AttackAreaRanker>(rankingSide, areas);
}

int32_t AttackAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    // The order depends on nearness to the main area, so without one every pair counts as equal.
    if (mainArea == nullptr)
        return 0;
    return AttackOrder(a, b, false);
}

OSK_DEFINE_CLASS(AttackAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(New, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
}
} // namespace Game
