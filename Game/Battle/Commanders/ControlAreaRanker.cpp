/*
 * Scores control areas by their occupied build sites, remembers one as the main area and sorts
 * area lists with a comparison that derived classes supply. ChooseMainArea belongs before Sort
 * when the derived comparison reads mainArea, because Sort itself never updates it. The small
 * helpers for standing, ordering and list access are shared with those classes.
 */
#include "Game/Battle/Commanders/ControlAreaRanker.h"
#include "Game/Battle/Commanders/StableListSort.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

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
    // The loop condition also covers an area without a site array, which then counts 0.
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
    // The current main area sets the bar, so a tie never replaces it. With a main area at 2 and
    // own areas at 2, 3 and 3, the first 3 wins. Without a main area the bar is 0, so a side with
    // no occupied site still has none afterwards.
    int32_t best = MainAreaScore();
    for (int32_t i = 0; i < CountOf(areas); ++i)
    {
        ControlArea* area = AreaAt(areas, i);
        // The test for a null side is needed because a neutral area's null owner would otherwise
        // equal it and pass as own.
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
    StableSortList<ControlArea>(areas, [this](ControlArea* a, ControlArea* b) {
        // Dispatched virtually, since Compare is abstract here and the order comes from the
        // derived class.
        return osk::CallVirtual<&ControlAreaRanker::Compare>(this, a, b);
    });
}

int32_t ControlAreaRanker::Standing(ControlArea* area)
{
    TeamInfo* owner = te::Object::op_Implicit(area) ? area->owner.Get() : nullptr;
    if (owner == nullptr)
        return 2;
    return owner == side.Get() ? 0 : 1;
}

ControlArea* ControlAreaRanker::AreaAt(osk::ListObject* areas, int32_t index)
{
    return *static_cast<ControlArea**>(osk::ListElementAddress(areas, index));
}

int32_t ControlAreaRanker::CountOf(osk::ListObject* areas)
{
    return areas != nullptr ? areas->size : 0;
}

osk::Class* ControlAreaRanker::AreaListClass()
{
    return osk::GetListClass(ControlArea::GetClass());
}

int32_t ControlAreaRanker::Ascending(float x, float y)
{
    // Only < is used, so a NaN on either side gives 0, no order.
    if (x < y)
        return -1;
    return y < x ? 1 : 0;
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
    OSK_METHOD(ChooseMainArea, osk::Param("areas", &ControlAreaRanker::AreaListClass));
    OSK_ABSTRACT(Compare, "a", "b");
    OSK_METHOD(Sort, osk::Param("areas", &ControlAreaRanker::AreaListClass));
}
} // namespace Game
