/*
 * Chooses between two path-based orders by a mode that its owner may change between sorts; the
 * path table and both orders come from the base class.
 */
#include "Game/Battle/Commanders/DualModeAreaRanker.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void DualModeAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas)
{
    PathAreaRanker::Ctor(rankingSide, areas);
}

DualModeAreaRanker* DualModeAreaRanker::New(TeamInfo* rankingSide, osk::ListObject* areas)
{
    return Make<DualModeAreaRanker>(rankingSide, areas);
}

int32_t DualModeAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    // With 0 for each pair, the stable sort leaves the list in its present order.
    if (mainArea == nullptr)
        return 0;
    return mode == 1 ? AttackOrder(a, b, true) : HoldOrder(a, b);
}

OSK_DEFINE_CLASS(DualModeAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(mode);
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(New, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
}
} // namespace Game
