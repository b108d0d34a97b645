/*
 * Keeps one side's reserved sites and its defence pause, and picks build sites from the areas
 * found when the match object starts. Start has to run before ChooseSite can answer, because the
 * area list, the economy and the ranker come from there; both unit lists are reached through the
 * economy's team. Purchases call Reserve and later Release, and the free-site searches skip what
 * lies between the two. The site searches and counts share one walk over an area's sites,
 * ForEachSite, and differ only in the visitor they pass.
 */
#include "Game/Battle/Bots/SiteReservations.h"
#include <algorithm>
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* SiteListClass()
{
    return osk::GetListClass(BuildSite::GetClass());
}

// The area's sites, or none for a missing area.
osk::Array* SitesOf(ControlArea* area)
{
    return te::Object::op_Implicit(area) ? area->GetBuildSites() : nullptr;
}

// Visits the area's present sites in array order until the visitor returns false. A visitor that
// has to see the whole area returns true throughout; a missing area or array means no visits.
template <class F>
void ForEachSite(ControlArea* area, F&& f)
{
    osk::Array* sites = SitesOf(area);
    for (uint64_t i = 0; sites != nullptr && i < sites->length; ++i)
    {
        BuildSite* site = osk::ArrayElements<BuildSite*>(sites)[i];
        if (te::Object::op_Implicit(site) && !f(site))
            return;
    }
}

} // namespace

void SiteReservations::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    reserved = osk::NewList(SiteListClass());
    defencePlacements = 0;
    pausedUntil = 0;
    pauseTicks = 0;
}

void SiteReservations::Start()
{
    economy = SideResources::FindByTag(te::Component::get_tag(this));
    areas = osk::NewList(ControlAreaRanker::AreaListClass());
    osk::Array* found = ControlArea::FindAll();
    for (uint64_t i = 0; found != nullptr && i < found->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(found)[i];
        osk::ListAdd(areas, &area);
    }
    // The economy has to be set by now, since GetSide reads the team from it. The ranker is built
    // with whatever side is known at this moment, null included.
    ranker = OccupancyAreaRanker::New(GetSide());
}

SiteReservations* SiteReservations::FindByTag(osk::String* tag)
{
    return static_cast<SiteReservations*>(FindFirstWithTag(GetClass(), tag));
}

// The end tick itself is no longer paused: with pausedUntil at 2500, tick 2499 is refused and tick
// 2500 is allowed. Only one area is remembered, so pausing a second area ends the first one's
// pause.
bool SiteReservations::IsDefencePaused(ControlArea* area, int32_t tick)
{
    return te::Object::op_Implicit(area) && te::Object::op_Equality(area, pausedArea.Get()) && tick < pausedUntil;
}

// Counts a run of placements in one area; a placement elsewhere starts a new run at 1. Placements
// in A, A, B, A therefore pause nothing, while A, A, A pauses A on the third call.
void SiteReservations::NoteDefencePlacement(ControlArea* area, int32_t tick)
{
    if (!te::Object::op_Implicit(area))
        return;
    if (te::Object::op_Equality(area, defenceArea.Get()))
        ++defencePlacements;
    else
    {
        defenceArea = area;
        defencePlacements = 1;
    }
    if (defencePlacements < kPlacementsBeforePause)
        return;
    // The same area paused again waits twice as long; the doubling stops well short of overflow.
    pauseTicks = te::Object::op_Equality(area, pausedArea.Get()) ? std::min(pauseTicks * 2, kPauseTicks * 64)
                                                                   : kPauseTicks;
    // This has to follow the comparison above, which still needs the previously paused area.
    // Repeated pauses of one area last 2000, 4000, 8000 ticks and so on up to 128000; pausing
    // another area in between brings the length back to 2000.
    pausedArea = area;
    pausedUntil = tick + pauseTicks;
    // Clearing the run makes the next placement count as the first again, so another pause needs
    // three more.
    defenceArea = nullptr;
    defencePlacements = 0;
}

TeamInfo* SiteReservations::GetSide()
{
    return te::Object::op_Implicit(economy.Get()) ? economy->team.Get() : nullptr;
}

osk::ListObject* SiteReservations::OwnUnits()
{
    TeamInfo* side = GetSide();
    return te::Object::op_Implicit(side) ? side->units.Get() : nullptr;
}

osk::ListObject* SiteReservations::OpponentUnits()
{
    TeamInfo* side = GetSide();
    return te::Object::op_Implicit(side) ? side->GetOpponentUnits() : nullptr;
}

void SiteReservations::Reserve(BuildSite* site)
{
    if (reserved == nullptr)
        reserved = osk::NewList(SiteListClass());
    osk::ListAdd(reserved, &site);
}

// Entries are matched by reference, and one call takes out one entry. A site reserved twice stays
// reserved until its second release, so each Reserve needs its own Release.
void SiteReservations::Release(BuildSite* site)
{
    for (int32_t i = 0; reserved != nullptr && i < reserved->size; ++i)
    {
        if (*static_cast<BuildSite**>(osk::ListElementAddress(reserved, i)) == site)
        {
            osk::ListRemoveAt(reserved, i);
            return;
        }
    }
}

bool SiteReservations::IsReserved(BuildSite* site)
{
    for (int32_t i = 0; reserved != nullptr && i < reserved->size; ++i)
        if (*static_cast<BuildSite**>(osk::ListElementAddress(reserved, i)) == site)
            return true;
    return false;
}

BuildSite* SiteReservations::FreeSite(ControlArea* area)
{
    return FirstFreeSite(area, this);
}

BuildSite* SiteReservations::NearestFreeSite(ControlArea* area, Vector3 point)
{
    return NearestFreeSiteOf(area, point, this);
}

BuildSite* SiteReservations::FirstFreeSite(ControlArea* area, SiteReservations* reservations)
{
    BuildSite* found = nullptr;
    ForEachSite(area,
                [&](BuildSite* site)
                {
                    if (site->IsFree() && (reservations == nullptr || !reservations->IsReserved(site)))
                        found = site;
                    // Returning false once a site is found ends the walk, which is what makes the
                    // result the first in array order.
                    return found == nullptr;
                });
    return found;
}

BuildSite* SiteReservations::NearestFreeSiteOf(ControlArea* area, Vector3 point, SiteReservations* reservations)
{
    BuildSite* best = nullptr;
    float bestDistance = 0.0f;
    ForEachSite(area,
                [&](BuildSite* site)
                {
                    if (site->IsFree() && (reservations == nullptr || !reservations->IsReserved(site)))
                    {
                        // Squared distances sort the same way as real ones, so no root is needed.
                        // The value is only compared with other squares, never with a radius.
                        const float d = Vector3::op_Subtraction(site->GetPosition(), point).get_sqrMagnitude();
                        if (best == nullptr || d < bestDistance)
                        {
                            best = site;
                            bestDistance = d;
                        }
                    }
                    return true;
                });
    return best;
}

// Matches occupants to the prefab by exact object name, so a structure whose name differs in any
// way is not counted. A missing prefab or area gives 0.
int32_t SiteReservations::CountProduct(ControlArea* area, TunedBehaviour* prefab)
{
    if (!te::Object::op_Implicit(prefab))
        return 0;
    osk::String* name = te::Object::get_name(prefab);
    int32_t count = 0;
    ForEachSite(area,
                [&](BuildSite* site)
                {
                    // The occupancy test comes first so that a name is read only from an occupied
                    // site.
                    if (!site->IsFree() && osk::StringEquals(te::Object::get_name(site->occupant.Get()), name))
                        ++count;
                    return true;
                });
    return count;
}

int32_t SiteReservations::CountEnemies(Vector3 point, float radius)
{
    return CountWithin(OpponentUnits(), point, radius);
}

int32_t SiteReservations::CountWithin(osk::ListObject* units, Vector3 point, float radius)
{
    return CommanderPlanning::CountWithin(units, point, radius);
}

float SiteReservations::RatingWithin(osk::ListObject* units, Vector3 point, float radius)
{
    return CommanderPlanning::RatingWithin(units, point, radius);
}

BuildSite* SiteReservations::SafestSite(ControlArea* area)
{
    return SafestSiteAmong(area, OpponentUnits());
}

// Scores each free site by the squared length of the summed offsets from it to the opponent units
// within the area's radius of that site, and returns the highest score. Units at offsets (3,0,0)
// and (4,0,0) sum to 7 and score 49; units at (5,0,0) and (-5,0,0) cancel out and score 0.
BuildSite* SiteReservations::SafestSiteAmong(ControlArea* area, osk::ListObject* opponentUnits)
{
    if (!te::Object::op_Implicit(area))
        return nullptr;
    BuildSite* best = nullptr;
    float bestValue = 0.0f;
    const float radius = area->radius;
    ForEachSite(area,
                [&](BuildSite* site)
                {
                    if (!site->IsFree())
                        return true;
                    const Vector3 at = site->GetPosition();
                    Vector3 sum{0.0f, 0.0f, 0.0f};
                    for (int32_t i = 0; opponentUnits != nullptr && i < opponentUnits->size; ++i)
                    {
                        CombatUnit* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(opponentUnits, i));
                        if (te::Object::op_Implicit(unit))
                        {
                            const Vector3 to = unit->GetPosition();
                            if (NavUtility::IsWithinDistance(to, at, radius))
                                sum = Vector3{sum.x + (to.x - at.x), sum.y + (to.y - at.y), sum.z + (to.z - at.z)};
                        }
                        const float value = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
                        // As bestValue starts at 0 and the test is strict, a site scoring 0 is not
                        // chosen, and of equal scores the earlier site stays.
                        if (value > bestValue)
                        {
                            bestValue = value;
                            best = site;
                        }
                    }
                    return true;
                });
    return best;
}

// Walks the areas in the ranker's order, passing over those without the side's tag or without a
// free, unreserved site. Sorting again on each call keeps the order in step with the current
// occupation.
BuildSite* SiteReservations::ChooseSite()
{
    if (ranker == nullptr || areas == nullptr)
        return nullptr;
    ranker->Sort(areas);
    osk::String* tag = te::Component::get_tag(this);
    for (int32_t i = 0; i < areas->size; ++i)
    {
        ControlArea* area = ControlAreaRanker::AreaAt(areas, i);
        if (!te::Object::op_Implicit(area) || !osk::StringEquals(te::Component::get_tag(area), tag))
            continue;
        BuildSite* free = FreeSite(area);
        if (free == nullptr)
            continue;
        const Vector3 at = area->GetPosition();
        const float own = RatingWithin(OwnUnits(), at, area->radius);
        const float enemy = RatingWithin(OpponentUnits(), at, area->radius);
        // Equal ratings pass, so an area with no units of either side (0 against 0) qualifies. The
        // first area to pass decides the result and later ones are not looked at. With no opponent
        // in the radius the site found above is taken; otherwise SafestSite makes its own choice.
        if (own >= enemy)
            return CountEnemies(at, area->radius) < 1 ? free : SafestSite(area);
    }
    return nullptr;
}

OSK_DEFINE_CLASS(SiteReservations, kGameImageName, kGameNamespace)
{
    OSK_FIELD(reserved, osk::TypeIs(&SiteListClass));
    // The fields from here on are kept out of the saved data: Start fills the areas, economy and
    // ranker, and the pause state begins empty with each run.
    OSK_FIELD(areas, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ControlAreaRanker::AreaListClass));
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(defenceArea, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(defencePlacements, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(pausedArea, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(pausedUntil, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(pauseTicks, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(FindByTag, "tag");
    OSK_METHOD(Reserve, "site");
    OSK_METHOD(Release, "site");
    OSK_METHOD(IsReserved, "site");
    OSK_METHOD(FreeSite, "area");
    OSK_METHOD(NearestFreeSite, "area", "point");
    OSK_METHOD(CountProduct, "area", "prefab");
    OSK_METHOD(CountEnemies, "point", "radius");
    OSK_METHOD(CountWithin, osk::Param("units", &CommanderPlanning::UnitListClass), "point", "radius");
    OSK_METHOD(RatingWithin, osk::Param("units", &CommanderPlanning::UnitListClass), "point", "radius");
    OSK_METHOD(SafestSite, "area");
    OSK_METHOD(ChooseSite);
    OSK_METHOD(IsDefencePaused, "area", "tick");
    OSK_METHOD(NoteDefencePlacement, "area", "tick");
    OSK_METHOD(GetSide);
}
} // namespace Game
