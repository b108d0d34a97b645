#pragma once
// Game.BotLevelTable: the maps, the map groups by rank and the bot levels, kept on a prefab of
// the game's resources; it starts rated, custom and random matches. A rated match picks, within
// the player's rank group, a map among those played least recently (each map's rate is 1 when
// just played and falls by a third with every other pick in its group).
#include <cstdint>
#include "Game/Screens/Menus/BotLevel.h"
#include "Game/Screens/Menus/MapEntry.h"
#include "Game/Screens/Menus/MapGroup.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BotLevelTable : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr int32_t kHighestLevel = 7;

    osk::Ref<osk::ListObject> maps;   // List<MapEntry>
    osk::Ref<osk::ListObject> levels; // List<BotLevel>
    osk::Ref<osk::ListObject> groups; // List<MapGroup>
    osk::Ref<MapEntry> introductionMap;
    osk::Ref<BotLevel> introductionLevel;

    void Ctor();

    static void StartRatedMatch(int32_t rank);
    static void StartCustomMatch(int32_t levelNumber, int32_t mapIndex);
    static void StartRandomMatch();
    MapEntry* PickMap(int32_t groupIndex);
    BotLevel* GetLevel(int32_t number);
    MapEntry* GetRandomMap();
    BotLevel* GetRandomLevel();
    osk::ListObject* GetGroupMaps(osk::Array* indices);
    void SetBotLevel1();
    void SetBotLevel2();
    void SetBotLevel3();
    void SetBotLevel4();
    void SetBotLevel5();
    void ClearMapsRate();
};
} // namespace Game
