/*
 * Collects the scene's control areas in name order and passes that one list through several
 * checks, handing each result as a text line to the caller's function. Each area is described
 * first; then both sides rank the areas, and the two returned orders are compared place by place.
 * The spawn spots are tested last, before the shared path object is released. The checks report
 * and carry on, so a failed one shows up as wording in its line.
 */
#include "Game/Tests/PlayerScripts/BattleMapSurvey.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "Game/Battle/Commanders/HoldAreaRanker.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AIModule/NavMesh.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace PlayerTests
{
namespace te = TevraEngine;

namespace
{
// A null object gives "(none)", so callers can put the result in a line without a test of their
// own.
std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

// Tests the area before asking for its game object, so an empty neighbour entry is printed as
// "(none)".
std::string AreaName(Game::ControlArea* area)
{
    return NameOf(te::Object::op_Implicit(area) ? te::Component::get_gameObject(area) : nullptr);
}

// Every control area of the scene, by name.
std::vector<Game::ControlArea*> AreasByName()
{
    std::vector<Game::ControlArea*> areas;
    osk::Array* found = Game::ControlArea::FindAll();
    for (uint64_t i = 0; found != nullptr && i < found->length; ++i)
        areas.push_back(osk::ArrayElements<Game::ControlArea*>(found)[i]);
    // Names are compared character by character, so "Area 10" comes before "Area 2". The fixed
    // order keeps the report lines comparable between runs and decides which owned area
    // ReportRanking takes as home.
    std::sort(areas.begin(), areas.end(),
              [](Game::ControlArea* a, Game::ControlArea* b) { return AreaName(a) < AreaName(b); });
    return areas;
}

// Compares by identity, not by name. An area without a neighbour array lists nobody and gives
// false.
bool ListsArea(Game::ControlArea* area, Game::ControlArea* wanted)
{
    for (uint64_t i = 0; area->neighbours != nullptr && i < area->neighbours->length; ++i)
    {
        if (osk::ArrayElements<Game::ControlArea*>(area->neighbours)[i] == wanted)
            return true;
    }
    return false;
}

// Builds the line in one pass over the neighbours and one over the spawn points. The mutual flag
// starts true and one neighbour that fails clears it for good, so an area with no neighbours is
// printed with "(each lists it back)".
void ReportArea(Game::ControlArea* area, void (*say)(const std::string&))
{
    std::string neighbours;
    bool mutual = true;
    for (uint64_t i = 0; area->neighbours != nullptr && i < area->neighbours->length; ++i)
    {
        Game::ControlArea* neighbour = osk::ArrayElements<Game::ControlArea*>(area->neighbours)[i];
        neighbours += (i != 0 ? ", " : "") + AreaName(neighbour);
        // The neighbour is tested before ListsArea, which reads its array without a check of its
        // own.
        mutual = mutual && te::Object::op_Implicit(neighbour) && ListsArea(neighbour, area);
    }
    std::string spawns;
    osk::Array* points = area->GetSpawnPoints();
    for (uint64_t i = 0; points != nullptr && i < points->length; ++i)
        spawns += (i != 0 ? ", " : "") + NameOf(te::Component::get_gameObject(osk::ArrayElements<Game::SpawnPoint*>(points)[i]));
    Game::TeamInfo* owner = area->owner;
    say("area " + AreaName(area) + ", owner " + NameOf(owner != nullptr ? te::Component::get_gameObject(owner) : nullptr) +
        ", neighbours " + neighbours + (mutual ? " (each lists it back)" : " (not all list it back)") +
        ", spawn points " + (spawns.empty() ? std::string("none") : spawns));
}

// The side's ranking of the areas from its home; the areas in their ranked order.
std::vector<Game::ControlArea*> ReportRanking(const char* tag, const std::vector<Game::ControlArea*>& areas,
                                              void (*say)(const std::string&))
{
    Game::TeamInfo* side = Game::TeamInfo::FindByTag(osk::NewString(tag));
    Game::ControlArea* home = nullptr;
    osk::ListObject* list = osk::NewList(Game::ControlAreaRanker::AreaListClass());
    for (Game::ControlArea* area : areas)
    {
        osk::ListAdd(list, &area);
        // The first area in name order that the side owns becomes its home; further owned areas
        // are ranked like the rest.
        if (home == nullptr && side != nullptr && area->owner == side)
            home = area;
    }
    // The empty result also makes Mirrored answer no, so a side without a home cannot pass the
    // comparison.
    if (side == nullptr || home == nullptr)
    {
        say(std::string(tag) + " has no home area");
        return {};
    }
    Game::HoldAreaRanker* ranker = Game::HoldAreaRanker::New(side, list);
    // The home is set before Sort and Distance are called, since the line printed below gives the
    // order and the lengths as ranked from it.
    ranker->SetMainArea(home);
    ranker->Sort(list);
    std::vector<Game::ControlArea*> ranked;
    std::string order;
    bool reachable = true;
    for (int32_t i = 0; i < list->size; ++i)
    {
        Game::ControlArea* area = Game::ControlAreaRanker::AreaAt(list, i);
        const float length = ranker->Distance(area);
        // An infinite or NaN length marks the area as out of reach, and one such area turns the
        // whole answer to no.
        reachable = reachable && std::isfinite(length);
        char figure[32];
        // Rounded to whole units for the report: 37.6 is printed as 38.
        std::snprintf(figure, sizeof(figure), "%.0f", static_cast<double>(length));
        order += (i != 0 ? ", " : "") + AreaName(area) + " " + figure;
        ranked.push_back(area);
    }
    say(std::string(tag) + " ranks from " + AreaName(home) + ": " + order);
    say(std::string(tag) + " reaches every area over the game's ground: " + (reachable ? "yes" : "no"));
    return ranked;
}

// Pairs the areas by rank, not by name, and expects x to change sign while z stays the same, each
// within 0.01. Areas at (-30, 12) and (30, 12) in x and z match, as -30 + 30 and 12 - 12 are both
// 0. Height is not compared, and empty or unequal lists give false.
bool Mirrored(const std::vector<Game::ControlArea*>& a, const std::vector<Game::ControlArea*>& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const te::Vector3 p = a[i]->GetPosition(), q = b[i]->GetPosition();
        if (std::fabs(p.x + q.x) > 0.01f || std::fabs(p.z - q.z) > 0.01f)
            return false;
    }
    return true;
}

// Each spawn point's next spot lies on a polygon of the game's ground (area 4).
void ReportSpawnSpots(const std::vector<Game::ControlArea*>& areas, void (*say)(const std::string&))
{
    std::string off;
    int32_t checked = 0;
    for (Game::ControlArea* area : areas)
    {
        osk::Array* points = area->GetSpawnPoints();
        for (uint64_t i = 0; points != nullptr && i < points->length; ++i)
        {
            Game::SpawnPoint* point = osk::ArrayElements<Game::SpawnPoint*>(points)[i];
            te::Transform* spot = osk::CallVirtual<&Game::SpawnPoint::GetSpawnTransform>(point);
            te::AI::NavMeshHit hit{};
            // The ground has to be found within 0.05 units of the spot. A missing spot counts as
            // off the ground, and testing it first keeps get_position from being called on it.
            const bool onGround =
                te::Object::op_Implicit(spot) &&
                te::AI::NavMesh::SamplePosition(te::Transform::get_position(spot), hit, 0.05f,
                                                Game::NavUtility::kPathAreaMask);
            ++checked;
            if (!onGround)
                off += " " + NameOf(te::Component::get_gameObject(point));
        }
    }
    // Saying "all" takes at least one checked point; a map with no spawn points is reported as
    // "not all", with no list of names after it.
    say("spawn spots on the game's ground: " + std::string(checked > 0 && off.empty() ? "all" : "not all") +
        (off.empty() ? std::string() : " (off:" + off + ")"));
}
} // namespace

// Calls say synchronously for each line, in a fixed order. Both rankings have to be finished
// before Mirrored can compare them, and the area list is read once so that all checks work on the
// same areas.
void SurveyBattleMap(void (*say)(const std::string& line))
{
    const std::vector<Game::ControlArea*> areas = AreasByName();
    for (Game::ControlArea* area : areas)
        ReportArea(area, say);
    const std::vector<Game::ControlArea*> blue = ReportRanking("Blue", areas, say);
    const std::vector<Game::ControlArea*> red = ReportRanking("Red", areas, say);
    say(std::string("the two sides rank mirrored areas alike: ") + (Mirrored(blue, red) ? "yes" : "no"));
    ReportSpawnSpots(areas, say);
    // The rankers' path queries leave the game's shared path object behind; the player's run
    // ends a few frames later, so it is let go now for the collector to finalize.
    Game::NavUtility::sharedPath = nullptr;
}
} // namespace PlayerTests
