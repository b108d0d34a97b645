/*
 * Supplies what area rankers share: choosing a main area, measuring paths between areas, comparing
 * two areas and sorting a list. ChooseMainArea or SetMainArea sets the anchor, BuildPathTable
 * measures the paths once, and Distance reads them from the row of the current main area.
 * HoldOrder and AttackOrder combine these into comparison results, which a derived Compare can
 * return to Sort.
 */
#include "Game/Battle/ControlAreaRanker.h"
#include <limits>
#include "Game/Battle/NavUtility.h"
#include "Game/Units/BuildSite.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Infinity sorts after every finite length and equals itself, so two unreachable areas tie.
constexpr float kNoPath = std::numeric_limits<float>::infinity();

osk::Class* RowClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), osk::Corlib().single);
}

osk::Class* TableClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), RowClass());
}

osk::Class* AreaListClass()
{
    return osk::GetListClass(ControlArea::GetClass());
}

// The index is not checked here; callers keep it below SizeOf.
ControlArea* AreaAt(osk::ListObject* areas, int32_t index)
{
    return *static_cast<ControlArea**>(osk::ListElementAddress(areas, index));
}

int32_t SizeOf(osk::ListObject* areas)
{
    return areas != nullptr ? areas->size : 0;
}

// Counts all build sites, free or not, unlike OccupiedSites.
int32_t SiteCount(ControlArea* area)
{
    if (!te::Object::op_Implicit(area))
        return 0;
    osk::Array* sites = area->GetBuildSites();
    return sites != nullptr ? static_cast<int32_t>(sites->length) : 0;
}
} // namespace

void ControlAreaRanker::Ctor(TeamInfo* rankingSide)
{
    side = rankingSide;
}

ControlArea* ControlAreaRanker::GetMainArea()
{
    return mainArea;
}

void ControlAreaRanker::SetMainArea(ControlArea* area)
{
    mainArea = area;
}

int32_t ControlAreaRanker::OccupiedSites(ControlArea* area)
{
    if (!te::Object::op_Implicit(area))
        return 0;
    osk::Array* sites = area->GetBuildSites();
    int32_t occupied = 0;
    for (uint64_t i = 0; sites != nullptr && i < sites->length; ++i)
    {
        BuildSite* site = osk::ArrayElements<BuildSite*>(sites)[i];
        if (te::Object::op_Implicit(site) && !site->IsFree())
            ++occupied;
    }
    return occupied;
}

int32_t ControlAreaRanker::MainAreaScore()
{
    return mainArea != nullptr ? OccupiedSites(mainArea) : 0;
}

void ControlAreaRanker::ChooseMainArea(osk::ListObject* areas)
{
    // Starting from the current main area's score avoids switching on a tie. If it holds 2 and own
    // areas in the list hold 2, 3 and 3, the first with 3 is chosen. With no main area the score
    // is 0, so an area without occupied sites is not picked.
    int32_t best = MainAreaScore();
    for (int32_t i = 0; i < SizeOf(areas); ++i)
    {
        ControlArea* area = AreaAt(areas, i);
        // Without the test for a null side, an ownerless area would match a null side and pass as
        // own.
        if (!te::Object::op_Implicit(area) || area->owner.Get() != side.Get() || side == nullptr)
            continue;
        const int32_t occupied = OccupiedSites(area);
        if (occupied > best)
        {
            mainArea = area;
            best = occupied;
        }
    }
}

void ControlAreaRanker::Sort(osk::ListObject* areas)
{
    if (areas == nullptr)
        return;
    // An insertion sort: stable, short lists, and the areas never leave the collector's sight.
    ControlArea** items = osk::ArrayElements<ControlArea*>(areas->items);
    for (int32_t i = 1; i < areas->size; ++i)
    {
        ControlArea* moving = items[i];
        int32_t j = i;
        // The virtual call reaches the derived ranker's Compare. Only a result above 0 moves an
        // item, which keeps ties in their order. Compare must not change the list, since items and
        // moving are held across the calls.
        while (j > 0 && osk::CallVirtual<&ControlAreaRanker::Compare>(this, items[j - 1], moving) > 0)
        {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    // The loop stores references through a raw pointer, so the collector is told about the array
    // afterwards.
    osk::WriteBarrier(items, areas->items);
}

osk::DictionaryObject* ControlAreaRanker::BuildPathTable(osk::ListObject* areas)
{
    osk::DictionaryObject* table = osk::NewDictionary(TableClass());
    for (int32_t i = 0; i < SizeOf(areas); ++i)
    {
        ControlArea* from = AreaAt(areas, i);
        // An area listed twice keeps one row; a missing one has no position to measure from.
        if (!te::Object::op_Implicit(from) || osk::DictionaryFind(table, &from) != nullptr)
            continue;
        osk::DictionaryObject* row = osk::NewDictionary(RowClass());
        // Each area gets a row with a path to every area present, itself included, so n distinct
        // areas cost n * n path measurements.
        for (int32_t j = 0; j < SizeOf(areas); ++j)
        {
            ControlArea* to = AreaAt(areas, j);
            if (!te::Object::op_Implicit(to))
                continue;
            float length = NavUtility::PathLengthSampled(from->GetPosition(), to->GetPosition(),
                                                         NavUtility::kPathSampleDistance, NavUtility::kPathAreaMask);
            // A negative length means no path; kept as it is, it would rank the area as the
            // nearest.
            if (length < 0.0f)
                length = kNoPath;
            osk::DictionarySet(row, &to, &length, false);
        }
        osk::DictionarySet(table, &from, &row, false);
    }
    return table;
}

float ControlAreaRanker::Distance(osk::DictionaryObject* table, ControlArea* area)
{
    ControlArea* main = mainArea;
    if (table == nullptr || main == nullptr || area == nullptr)
        return kNoPath;
    // The row is looked up by the main area of the moment, so choosing another main area needs no
    // new table as long as that area was in the list.
    auto* row = static_cast<osk::DictionaryObject**>(osk::DictionaryFind(table, &main));
    if (row == nullptr || *row == nullptr)
        return kNoPath;
    auto* length = static_cast<float*>(osk::DictionaryFind(*row, &area));
    return length != nullptr ? *length : kNoPath;
}

int32_t ControlAreaRanker::Standing(ControlArea* area)
{
    // A missing area counts as neutral. The owner is tested before the side, so with a null side
    // an ownerless area is still neutral and not own.
    TeamInfo* owner = te::Object::op_Implicit(area) ? area->owner.Get() : nullptr;
    if (owner == nullptr)
        return 2;
    return owner == side.Get() ? 0 : 1;
}

int32_t ControlAreaRanker::Ascending(float x, float y)
{
    // Comparing instead of subtracting matters here, because infinity minus infinity is not a
    // number.
    if (x < y)
        return -1;
    return y < x ? 1 : 0;
}

int32_t ControlAreaRanker::HoldOrder(ControlArea* a, ControlArea* b, osk::DictionaryObject* table)
{
    const bool ownA = Standing(a) == 0;
    const bool ownB = Standing(b) == 0;
    if (ownA != ownB)
        return ownA ? -1 : 1;
    if (ownA)
    {
        // The arguments are swapped to put the larger count first: with 3 sites for a and 1 for b,
        // Ascending(1, 3) gives -1 and a leads.
        const int32_t bySites = Ascending(static_cast<float>(OccupiedSites(b)), static_cast<float>(OccupiedSites(a)));
        if (bySites != 0)
            return bySites;
    }
    // Reached by own areas with equal counts and by pairs that are both not own; enemy and neutral
    // are not told apart here.
    return Ascending(Distance(table, a), Distance(table, b));
}

int32_t ControlAreaRanker::AttackOrder(ControlArea* a, ControlArea* b, osk::DictionaryObject* table,
                                       bool occupiedEnemiesFirst)
{
    const int32_t standingA = Standing(a);
    const int32_t standingB = Standing(b);
    if (standingA != standingB)
        return standingA < standingB ? -1 : 1;
    // Both areas have the same standing from here on. For two neutral ones HoldOrder compares the
    // distance alone.
    if (standingA != 1)
        return HoldOrder(a, b, table);
    if (!occupiedEnemiesFirst)
    {
        const int32_t bySites = Ascending(static_cast<float>(SiteCount(b)), static_cast<float>(SiteCount(a)));
        return bySites != 0 ? bySites : Ascending(Distance(table, a), Distance(table, b));
    }
    // Enemy areas with occupied sites come first, nearer ones leading. Two without any return 0
    // and keep their list order.
    const bool heldA = OccupiedSites(a) > 0;
    const bool heldB = OccupiedSites(b) > 0;
    if (heldA != heldB)
        return heldA ? -1 : 1;
    return heldA ? Ascending(Distance(table, a), Distance(table, b)) : 0;
}

OSK_DEFINE_CLASS(ControlAreaRanker, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_FIELD(side);
    OSK_FIELD(mainArea);
    OSK_METHOD_NAMED(".ctor", Ctor, "side");
    OSK_METHOD(GetMainArea);
    OSK_METHOD(SetMainArea, "area");
    OSK_METHOD(OccupiedSites, "area");
    OSK_METHOD(MainAreaScore);
    OSK_METHOD(ChooseMainArea, osk::Param("areas", &AreaListClass));
    OSK_ABSTRACT(Compare, "a", "b");
    OSK_METHOD(Sort, osk::Param("areas", &AreaListClass));
}
} // namespace Game
