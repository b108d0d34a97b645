/*
 * Measures the path lengths between all listed areas once, at construction, and offers area orders
 * that look them up. Distance picks the row of the current mainArea on each call, so the main area
 * can change without a new table. Areas that were not in the list at construction count as
 * unreachable. Ownership and site occupation are not stored but asked for during the comparison.
 */
#include "Game/Battle/Commanders/PathAreaRanker.h"
#include <limits>
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Infinity sorts behind every measured length, so unreachable areas come last among otherwise
// equal ones.
constexpr float kNoPath = std::numeric_limits<float>::infinity();

osk::Class* RowClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), osk::Corlib().single);
}

int32_t SiteCount(ControlArea* area)
{
    if (!te::Object::op_Implicit(area))
        return 0;
    osk::Array* sites = area->GetBuildSites();
    return sites != nullptr ? static_cast<int32_t>(sites->length) : 0;
}
} // namespace

void PathAreaRanker::Ctor(TeamInfo* rankingSide, osk::ListObject* areas)
{
    ControlAreaRanker::Ctor(rankingSide);
    pathTable = BuildPathTable(areas);
}

osk::Class* PathAreaRanker::PathTableClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), RowClass());
}

// Each usable pair is measured in both directions, and each area also to itself: 10 areas cost 100
// path queries, which makes this too heavy to repeat per comparison.
osk::DictionaryObject* PathAreaRanker::BuildPathTable(osk::ListObject* areas)
{
    osk::DictionaryObject* table = osk::NewDictionary(PathTableClass());
    for (int32_t i = 0; i < CountOf(areas); ++i)
    {
        ControlArea* from = AreaAt(areas, i);
        // An area listed twice keeps one row; a missing one has no position to measure from.
        if (!te::Object::op_Implicit(from) || osk::DictionaryFind(table, &from) != nullptr)
            continue;
        osk::DictionaryObject* row = osk::NewDictionary(RowClass());
        for (int32_t j = 0; j < CountOf(areas); ++j)
        {
            ControlArea* to = AreaAt(areas, j);
            if (!te::Object::op_Implicit(to))
                continue;
            float length = NavUtility::PathLengthSampled(from->GetPosition(), to->GetPosition(),
                                                         NavUtility::kPathSampleDistance, NavUtility::kPathAreaMask);
            // The -1 of a failed query would sort as nearer than a real length, so it is replaced
            // before being stored.
            if (length < 0.0f)
                length = kNoPath;
            osk::DictionarySet(row, &to, &length, false);
        }
        osk::DictionarySet(table, &from, &row, false);
    }
    return table;
}

float PathAreaRanker::Distance(ControlArea* area)
{
    ControlArea* main = mainArea;
    if (pathTable == nullptr || main == nullptr || area == nullptr)
        return kNoPath;
    auto* row = static_cast<osk::DictionaryObject**>(osk::DictionaryFind(pathTable, &main));
    if (row == nullptr || *row == nullptr)
        return kNoPath;
    // A missing main area, row or entry all end in the same infinite length, so callers need no
    // separate error case.
    auto* length = static_cast<float*>(osk::DictionaryFind(*row, &area));
    return length != nullptr ? *length : kNoPath;
}

int32_t PathAreaRanker::HoldOrder(ControlArea* a, ControlArea* b)
{
    const bool ownA = Standing(a) == 0;
    const bool ownB = Standing(b) == 0;
    // Ownership is settled first, so below this point both areas are own or both are foreign, and
    // testing ownA alone is enough.
    if (ownA != ownB)
        return ownA ? -1 : 1;
    if (ownA)
    {
        // The arguments are swapped to put more occupied sites first: 4 comes before 2 even if it
        // is farther away.
        const int32_t bySites = Ascending(static_cast<float>(OccupiedSites(b)), static_cast<float>(OccupiedSites(a)));
        if (bySites != 0)
            return bySites;
    }
    return Ascending(Distance(a), Distance(b));
}

int32_t PathAreaRanker::AttackOrder(ControlArea* a, ControlArea* b, bool occupiedEnemiesFirst)
{
    const int32_t standingA = Standing(a);
    const int32_t standingB = Standing(b);
    // The lower standing wins, which puts own areas (0) first, then enemy (1), then neutral (2).
    if (standingA != standingB)
        return standingA < standingB ? -1 : 1;
    // Own pairs and neutral pairs fall back to the hold order; only two enemy areas reach the
    // rules below.
    if (standingA != 1)
        return HoldOrder(a, b);
    // Here the total number of build sites counts, occupied or not, with the larger first and
    // distance breaking ties.
    if (!occupiedEnemiesFirst)
    {
        const int32_t bySites = Ascending(static_cast<float>(SiteCount(b)), static_cast<float>(SiteCount(a)));
        return bySites != 0 ? bySites : Ascending(Distance(a), Distance(b));
    }
    const bool heldA = OccupiedSites(a) > 0;
    const bool heldB = OccupiedSites(b) > 0;
    if (heldA != heldB)
        return heldA ? -1 : 1;
    // Both areas are alike in occupation by now. Two occupied ones are ordered by distance, while
    // two unoccupied ones tie however far away they are.
    return heldA ? Ascending(Distance(a), Distance(b)) : 0;
}

OSK_DEFINE_CLASS(PathAreaRanker, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_FIELD(pathTable, osk::kPrivate, osk::TypeIs(&PathAreaRanker::PathTableClass));
    OSK_METHOD_NAMED(".ctor", Ctor, "side", osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_METHOD(Distance, "area");
    OSK_METHOD(HoldOrder, "a", "b");
    OSK_METHOD(AttackOrder, "a", "b", "occupiedEnemiesFirst");
}
} // namespace Game
