/*
 * Orders control areas for one side by handing each pair to AttackOrder together with a path
 * table. The table is built once, from the area list given at construction, and each comparison
 * reuses it.
 */
#include "Game/Battle/AttackAreaRanker.h"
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
    // A table of tables: an area leads to a second dictionary, which gives a single-precision
    // number for another area.
    return osk::GetDictionaryClass(ControlArea::GetClass(),
                                   osk::GetDictionaryClass(ControlArea::GetClass(), osk::Corlib().single));
}
} // namespace

void AttackAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas)
{
    ControlAreaRanker::Ctor(rankingSide);
    pathTable = BuildPathTable(areas);
}

AttackAreaRanker* AttackAreaRanker::New(TeamInfo* rankingSide, osk::ListObject* areas)
{
    auto* ranker = static_cast<AttackAreaRanker*>(osk::AllocateObject(GetClass()));
    ranker->Ctor(rankingSide, areas);
    return ranker;
}

int32_t AttackAreaRanker::Compare(ControlArea* a, ControlArea* b)
{
    // Without a main area each pair counts as equal, so this comparison prefers neither.
    if (mainArea == nullptr)
        return 0;
    return AttackOrder(a, b, pathTable, false);
}

OSK_DEFINE_CLASS(AttackAreaRanker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(pathTable, osk::kPrivate, osk::TypeIs(&TableClass));
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &AreaListClass));
    OSK_METHOD(New, "side", osk::Param("areas", &AreaListClass));
    OSK_METHOD(Compare, "a", "b", osk::kVirtual);
}
} // namespace Game
