#pragma once
// Game.MatchInfo: the record of one finished match that the statistics hand to whoever follows
// the match-finished event. Each raise passes a record of its own; subscribers only read it.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct MatchInfo : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t kind;                           // the match kind: 0 rated, 1 custom, 2 introduction
    bool victory;
    osk::Ref<osk::DictionaryObject> playerLosses; // Dictionary<int, int>: unit kind to units lost
    osk::Ref<osk::DictionaryObject> enemyLosses;
    int32_t resourcesCollected;
    float duration; // seconds of match time

    static MatchInfo* New(int32_t kind, bool victory, osk::DictionaryObject* playerLosses,
                          osk::DictionaryObject* enemyLosses, int32_t resourcesCollected, float duration);
    // Units of that kind in a loss table; 0 without the table or the entry.
    static int32_t LossesOf(osk::DictionaryObject* losses, int32_t unitKind);
};
} // namespace Game
