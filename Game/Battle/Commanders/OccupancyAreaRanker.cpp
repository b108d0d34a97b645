/*
 * Compares areas by a score worked out anew on each call from ownership and occupied build sites,
 * with no path table behind it.
 */
#include "Game/Battle/Commanders/OccupancyAreaRanker.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void OccupancyAreaRanker::Ctor(TeamInfo* rankingSide)
{
    ControlAreaRanker::Ctor(rankingSide);
}

OccupancyAreaRanker* OccupancyAreaRanker::New(TeamInfo* rankingSide)
{
    auto* ranker = static_cast<OccupancyAreaRanker*>(osk::AllocateObject(GetClass()));
    ranker->Ctor(rankingSide);
    return ranker;
}

int32_t OccupancyAreaRanker::Score(ControlArea* area)
{
    return Standing(area) == 0 ? OccupiedSites(area) : 0;
}

int32_t OccupancyAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    // The swapped arguments put the higher score first, so 3 comes before 1. An own area without
    // occupied sites scores 0 and ties with foreign ones.
    return Ascending(static_cast<float>(Score(b)), static_cast<float>(Score(a)));
}

OSK_DEFINE_CLASS(OccupancyAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor, "side");
    OSK_METHOD(New, "side");
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
    OSK_METHOD(Score, "area");
}
} // namespace Game
