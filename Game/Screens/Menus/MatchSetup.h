#pragma once
// Game.MatchSetup: what the coming match was started as. The match kind (0 rated, 1 custom,
// 2 introduction) is stored, written when a rated or custom match starts and read back when it
// ends; a match of any other kind than 0 leaves the rating alone. The chosen bot level is kept
// (not stored) across the scene load for the battle's bots; the bot level table is fetched from
// the game's resources on each use.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct BotLevel;
struct BotLevelTable;

struct MatchSetup : osk::Object
{
    OSK_CLASS(osk::Object);

    static constexpr int32_t kRated = 0;
    static constexpr int32_t kCustom = 1;
    static constexpr int32_t kIntroduction = 2;

    static int32_t GetMatchKind();
    static void SetMatchKind(int32_t kind);
    static BotLevel* GetCurrentLevel();
    static void SetCurrentLevel(BotLevel* level);
    // The table on the prefab at the resource path; null when the resource is missing, is no
    // game object or has no table.
    static BotLevelTable* LoadTable();

    static constexpr const char* kTablePath = "settings/botlevels";
    static osk::Ref<BotLevel> currentLevel;
};
} // namespace Game
