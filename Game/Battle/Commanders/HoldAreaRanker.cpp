/*
 * Ranks areas by the inherited hold order, using the path table that the base constructor fills.
 * The path queries are therefore paid for once at construction, and comparisons only look lengths
 * up.
 */
#include "Game/Battle/Commanders/HoldAreaRanker.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void HoldAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas)
{
    PathAreaRanker::Ctor(rankingSide, areas);
}

HoldAreaRanker* HoldAreaRanker::New(TeamInfo* rankingSide, osk::ListObject* areas)
{
    return Make<HoldAreaRanker>(rankingSide, areas);
}

int32_t HoldAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    // Without a main area every pair ties, so own areas are not moved ahead either.
    if (mainArea == nullptr)
        return 0;
    return HoldOrder(a, b);
}

OSK_DEFINE_CLASS(HoldAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(New, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
}
} // namespace Game
