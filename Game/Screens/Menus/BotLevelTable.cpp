/*
 * Chooses a map and an opponent level and starts the match. The three Start methods load the
 * table, pick from it and hand both to LoadMatch, which stores the level, fills the briefing and
 * loads the scene. Rated matches choose through PickMap, which changes the maps' rates so that
 * recently played ones wait their turn. Missing data travels as null: At returns it for a bad
 * index, and LoadMatch logs a missing map instead of loading.
 */
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Battle/Commanders/StableListSort.h"
#include <algorithm>
#include <string>
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MapRateComparer.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace
{
// Slightly more than a third, so three steps take a rate of 1 down to 0 once clamped, with no
// small remainder to spoil the ties.
constexpr float kRateStep = 0.33333334f;

osk::Class* MapListClass()
{
    return osk::GetListClass(MapEntry::GetClass());
}

osk::Class* LevelListClass()
{
    return osk::GetListClass(BotLevel::GetClass());
}

osk::Class* GroupListClass()
{
    return osk::GetListClass(MapGroup::GetClass());
}

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

template <const char* Label>
void Menu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString(Label));
}

// Named arrays, because a string literal cannot itself be a template argument; Menu takes each one
// as its Label.
constexpr char kLevel1[] = "Set Bot Level 1";
constexpr char kLevel2[] = "Set Bot Level 2";
constexpr char kLevel3[] = "Set Bot Level 3";
constexpr char kLevel4[] = "Set Bot Level 4";
constexpr char kLevel5[] = "Set Bot Level 5";
constexpr char kClearRates[] = "Clear maps rate";

template <class T>
T* At(osk::ListObject* list, int32_t index)
{
    // The one bounds check for the table's lists. Callers pass indices from content or from a draw
    // on an empty list and rely on getting null back.
    if (list == nullptr || index < 0 || index >= list->size)
        return nullptr;
    return *static_cast<T**>(osk::ListElementAddress(list, index));
}

int32_t CountOf(osk::ListObject* list)
{
    return list != nullptr ? list->size : 0;
}

BotLevelTable* TableOrComplain()
{
    // Loaded anew for each start; the null result is logged here, so callers just return.
    BotLevelTable* table = MatchSetup::LoadTable();
    if (table == nullptr)
        TevraEngine::Debug::Log(osk::NewString("The bot level table is missing from the game's resources"));
    return table;
}

// The last step of every start: the briefing (when the open scenes have one), then the map.
void LoadMatch(MapEntry* map, BotLevel* level)
{
    // Stored before the map is checked, so the current level changes even when no scene is loaded.
    MatchSetup::SetCurrentLevel(level);
    if (map == nullptr)
    {
        TevraEngine::Debug::Log(osk::NewString("The bot level table names no map for this match"));
        return;
    }
    // Drawn once, so the briefing and the log name the same opponent.
    osk::String* opponent = level != nullptr ? level->GetRandomName() : nullptr;
    if (BriefingScreen* briefing = BriefingScreen::Find())
        briefing->Store(map->name, GameStatistics::GetBriefingCaption(), opponent, map->picturePath);
    TevraEngine::Debug::Log(osk::NewString(
        "Match on " + osk::ToUtf8(map->name) + " against " + (opponent != nullptr ? osk::ToUtf8(opponent) : "nobody") +
        " (bot level " + (level != nullptr ? std::to_string(level->number) : "none") + ", match kind " +
        std::to_string(MatchSetup::GetMatchKind()) + "): loading " + osk::ToUtf8(map->sceneName)));
    // Comes last, after the level and the briefing have been stored for the match.
    GameFlow::LoadSceneByName(map->sceneName);
}
} // namespace

void BotLevelTable::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void BotLevelTable::StartRatedMatch(int32_t rank)
{
    BotLevelTable* table = TableOrComplain();
    if (table == nullptr)
        return;
    const bool introductionDone = GameStatistics::IsIntroductionDone();
    // Set before LoadMatch, which reads the kind back for its log line.
    MatchSetup::SetMatchKind(introductionDone ? MatchSetup::kRated : MatchSetup::kIntroduction);
    if (!introductionDone)
    {
        // The introduction has its own map and level; rank plays no part, and no rates change.
        LoadMatch(table->introductionMap, table->introductionLevel);
        return;
    }
    // The same rank selects the map group and the level, each clamped to its own range.
    MapEntry* map = table->PickMap(rank);
    LoadMatch(map, table->GetLevel(rank));
}

void BotLevelTable::StartCustomMatch(int32_t levelNumber, int32_t mapIndex)
{
    BotLevelTable* table = TableOrComplain();
    if (table == nullptr)
        return;
    MatchSetup::SetMatchKind(MatchSetup::kCustom);
    // An index outside the list gives null, and LoadMatch then stops with a log line.
    MapEntry* map = At<MapEntry>(table->maps, mapIndex);
    LoadMatch(map, table->GetLevel(levelNumber));
}

void BotLevelTable::StartRandomMatch()
{
    BotLevelTable* table = TableOrComplain();
    if (table == nullptr)
        return;
    MapEntry* map = table->GetRandomMap();
    LoadMatch(map, table->GetRandomLevel());
}

// Picks a map of the group at random among those with the lowest rate, then sets its rate to 1 and
// lowers the others by a step. Each call changes the rates, so call it only for a match that is
// about to start.
MapEntry* BotLevelTable::PickMap(int32_t groupIndex)
{
    const int32_t groupCount = CountOf(groups);
    if (groupCount == 0)
        return nullptr;
    // A rank beyond the groups uses the nearest one: with 4 groups, rank 9 uses index 3.
    MapGroup* group = At<MapGroup>(groups, std::clamp(groupIndex, 0, groupCount - 1));
    // The group's maps and the ties for the lowest rate are script lists: the collector sees them.
    osk::ListObject* entries = GetGroupMaps(group != nullptr ? group->mapIndices.Get() : nullptr);
    if (entries->size == 0)
        return nullptr;
    auto* comparer = static_cast<MapRateComparer*>(osk::AllocateObject(MapRateComparer::GetClass()));
    StableSortList<MapEntry>(entries, [comparer](MapEntry* a, MapEntry* b) { return comparer->Compare(a, b); });
    // Relies on the comparer putting the lowest rate first.
    const float lowest = At<MapEntry>(entries, 0)->GetRate();
    osk::ListObject* candidates = osk::NewList(MapListClass());
    for (int32_t i = 0; i < entries->size; ++i)
    {
        MapEntry* entry = At<MapEntry>(entries, i);
        // Exact equality is enough to find ties, as rates set here start from 1 or 0 and go down
        // by the same steps.
        if (entry->GetRate() == lowest)
            osk::ListAdd(candidates, &entry);
    }
    // The first sorted entry matches its own rate, so there is a candidate to draw.
    MapEntry* chosen = At<MapEntry>(candidates, TevraEngine::Random::RangeInt(0, candidates->size));
    for (int32_t i = 0; i < entries->size; ++i)
    {
        MapEntry* entry = At<MapEntry>(entries, i);
        // With four maps at 0, the first pick goes to 1, then falls to 0.67, 0.33 and 0 while the
        // other three are played, and only then ties for the lowest again.
        entry->SetRate(entry == chosen ? 1.0f : TevraEngine::Mathf::Clamp01(entry->GetRate() - kRateStep));
    }
    return chosen;
}

// Searches by each level's number, not its place in the list, so the content may be in any order.
// A number outside the range is clamped first; if no level carries it, a random one is returned.
BotLevel* BotLevelTable::GetLevel(int32_t number)
{
    const int32_t wanted = std::clamp(number, 0, kHighestLevel);
    for (int32_t i = 0; i < CountOf(levels); ++i)
    {
        BotLevel* level = At<BotLevel>(levels, i);
        if (level != nullptr && level->number == wanted)
            return level;
    }
    return GetRandomLevel();
}

MapEntry* BotLevelTable::GetRandomMap()
{
    // For a null or empty list, At refuses whatever index is drawn and the result is null.
    return At<MapEntry>(maps, TevraEngine::Random::RangeInt(0, CountOf(maps)));
}

BotLevel* BotLevelTable::GetRandomLevel()
{
    return At<BotLevel>(levels, TevraEngine::Random::RangeInt(0, CountOf(levels)));
}

// Turns indices into map entries, keeping their order. With 3 maps, the indices 0, 2 and 9 give
// the first and third. The result is a list even for null indices, which lets PickMap read its
// size unchecked.
osk::ListObject* BotLevelTable::GetGroupMaps(osk::Array* indices)
{
    osk::ListObject* list = osk::NewList(MapListClass());
    for (uint64_t i = 0; indices != nullptr && i < indices->length; ++i)
    {
        // Content that names a map beyond the list is skipped rather than read past it.
        MapEntry* entry = At<MapEntry>(maps, osk::ArrayElements<int32_t>(indices)[i]);
        if (entry != nullptr)
            osk::ListAdd(list, &entry);
    }
    return list;
}

void BotLevelTable::SetBotLevel1()
{
    // The menu labels count from 1 and the level numbers from 0, so "Set Bot Level 1" selects
    // number 0. Only the current level is set; no match starts.
    MatchSetup::SetCurrentLevel(GetLevel(0));
}

void BotLevelTable::SetBotLevel2()
{
    MatchSetup::SetCurrentLevel(GetLevel(1));
}

void BotLevelTable::SetBotLevel3()
{
    MatchSetup::SetCurrentLevel(GetLevel(2));
}

void BotLevelTable::SetBotLevel4()
{
    MatchSetup::SetCurrentLevel(GetLevel(3));
}

void BotLevelTable::SetBotLevel5()
{
    MatchSetup::SetCurrentLevel(GetLevel(4));
}

void BotLevelTable::ClearMapsRate()
{
    // With all rates at 0 the maps of a group tie, so the next pick is an even draw among them.
    for (int32_t i = 0; i < CountOf(maps); ++i)
    {
        if (MapEntry* entry = At<MapEntry>(maps, i))
            entry->SetRate(0.0f);
    }
}

OSK_DEFINE_CLASS(BotLevelTable, kGameImageName, kGameNamespace)
{
    // The functions passed here give each list its element class.
    OSK_FIELD(maps, osk::TypeIs(&MapListClass));
    OSK_FIELD(levels, osk::TypeIs(&LevelListClass));
    OSK_FIELD(groups, osk::TypeIs(&GroupListClass));
    OSK_FIELD(introductionMap);
    OSK_FIELD(introductionLevel);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartRatedMatch, "rank");
    OSK_METHOD(StartCustomMatch, "levelNumber", "mapIndex");
    OSK_METHOD(StartRandomMatch);
    OSK_METHOD(PickMap, "groupIndex");
    OSK_METHOD(GetLevel, "number");
    OSK_METHOD(GetRandomMap);
    OSK_METHOD(GetRandomLevel);
    OSK_METHOD(GetGroupMaps, "indices");
    // The attribute adds the method to the component's context menu in the editor, so it needs no
    // caller in code and can stay private.
    OSK_METHOD(SetBotLevel1, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &Menu<kLevel1>));
    OSK_METHOD(SetBotLevel2, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &Menu<kLevel2>));
    OSK_METHOD(SetBotLevel3, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &Menu<kLevel3>));
    OSK_METHOD(SetBotLevel4, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &Menu<kLevel4>));
    OSK_METHOD(SetBotLevel5, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &Menu<kLevel5>));
    OSK_METHOD(ClearMapsRate, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &Menu<kClearRates>));
}
} // namespace Game
