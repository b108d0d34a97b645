/*
 * Ranks areas by one of two shared orders, selected by mode at each comparison. The constructor
 * measures all paths between the given areas up front, so a main area chosen later from among them
 * already has its row.
 */
#include "Game/Battle/DualModeAreaRanker.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"

namespace Game
{
namespace
{
osk::Class* AreaListClass()
{
    return osk::GetListClass(ControlArea::GetClass());
}

osk::Class* TableClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(),
                                   osk::GetDictionaryClass(ControlArea::GetClass(), osk::Corlib().single));
}
} // namespace

void DualModeAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas)
{
    ControlAreaRanker::Ctor(rankingSide);
    pathTable = BuildPathTable(areas);
}

DualModeAreaRanker* DualModeAreaRanker::New(TeamInfo* rankingSide, osk::ListObject* areas)
{
    auto* ranker = static_cast<DualModeAreaRanker*>(osk::AllocateObject(GetClass()));
    ranker->Ctor(rankingSide, areas);
    return ranker;
}

int32_t DualModeAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    // Distances need a main area to start from. Returning 0 for every pair makes Sort leave the
    // list as it was.
    if (mainArea == nullptr)
        return 0;
    // Mode 1 gives the attack order with occupied enemy areas first; any other value gives the
    // hold order.
    return mode == 1 ? AttackOrder(a, b, pathTable, true) : HoldOrder(a, b, pathTable);
}

OSK_DEFINE_CLASS(DualModeAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(mode);
    OSK_FIELD(pathTable, osk::kPrivate, osk::TypeIs(&TableClass));
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &AreaListClass));
    OSK_METHOD(New, "side", osk::Param("areas", &AreaListClass));
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
}
} // namespace Game
