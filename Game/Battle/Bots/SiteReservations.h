#pragma once
// Game.SiteReservations: one side's list of the build sites promised to purchases still under
// way, and the rules the side's structure-buying modules choose sites by. A site on the list is
// not offered again until the purchase that reserved it is placed or refunded. Each side has its
// own (found by the side's tag); sharing one across sides would let a side block the other's
// sites. It also keeps the side's defence pause: an area in which the side's defence modules have
// placed their structure three times in a row (so whose structures keep being destroyed) is left
// out of their choices for a while, twice as long each time the same area is paused again.
#include <cstdint>
#include "Game/Battle/Commanders/OccupancyAreaRanker.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct SiteReservations : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    // Defence placements in a row in one area after which the area is paused, and the first
    // pause in ticks (twenty decisions of a defence module).
    static constexpr int32_t kPlacementsBeforePause = 3;
    static constexpr int32_t kPauseTicks = 2000;

    osk::Ref<osk::ListObject> reserved; // List<BuildSite>
    osk::Ref<osk::ListObject> areas;    // List<ControlArea>, every area of the scene
    osk::Ref<SideResources> economy;
    osk::Ref<OccupancyAreaRanker> ranker;
    osk::Ref<ControlArea> defenceArea; // area of the last defence placement
    int32_t defencePlacements;         // defence placements in defenceArea in a row
    osk::Ref<ControlArea> pausedArea;
    int32_t pausedUntil; // tick from which pausedArea takes defence structures again
    int32_t pauseTicks;  // length of pausedArea's last pause

    void Ctor();
    // Once: the side's economy by tag, every control area and the ranker over the side.
    void Start();
    static SiteReservations* FindByTag(osk::String* tag);

    void Reserve(BuildSite* site);
    // Removes the first entry of the site; nothing when it is not listed.
    void Release(BuildSite* site);
    bool IsReserved(BuildSite* site);
    // The area's first free, unreserved site in array order; null when none.
    BuildSite* FreeSite(ControlArea* area);
    // The area's free, unreserved site nearest to the point (first of equals); null when none.
    BuildSite* NearestFreeSite(ControlArea* area, TevraEngine::Vector3 point);
    // The same for modules that keep no reservations: with no list, only occupants count.
    static BuildSite* FirstFreeSite(ControlArea* area, SiteReservations* reservations);
    static BuildSite* NearestFreeSiteOf(ControlArea* area, TevraEngine::Vector3 point, SiteReservations* reservations);
    // The area's sites whose occupant bears the prefab's name (ControlAreaRanker::OccupiedSites
    // counts all occupied ones).
    static int32_t CountProduct(ControlArea* area, TunedBehaviour* prefab);
    // Opponent units strictly within the radius of the point.
    int32_t CountEnemies(TevraEngine::Vector3 point, float radius);
    // The listed units (List<CombatUnit>) strictly within the radius of the point, and the sum of
    // their ratings: CommanderPlanning's queries, offered to scripts here.
    static int32_t CountWithin(osk::ListObject* units, TevraEngine::Vector3 point, float radius);
    static float RatingWithin(osk::ListObject* units, TevraEngine::Vector3 point, float radius);
    // The free site of the area away from the opponent's units near it; reservations are not
    // consulted. Null when no site has any opponent unit within the area's radius.
    BuildSite* SafestSite(ControlArea* area);
    static BuildSite* SafestSiteAmong(ControlArea* area, osk::ListObject* opponentUnits);
    // A free site of the own area with the most occupied sites that the side holds at least
    // even; null when none.
    BuildSite* ChooseSite();

    // Whether the area is paused for defence at the tick.
    bool IsDefencePaused(ControlArea* area, int32_t tick);
    // Counts a defence placement in the area at the tick; the third in a row pauses the area.
    void NoteDefencePlacement(ControlArea* area, int32_t tick);

    TeamInfo* GetSide();
    osk::ListObject* OwnUnits();
    osk::ListObject* OpponentUnits();
};
} // namespace Game
