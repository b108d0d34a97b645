#pragma once
// Game.StrategySwitcher: a bot module that owns two commander strategies and lets one command at a
// time. Every 100 ticks it measures the share of its side's unit cap in use: at or below lowShare
// strategy 1 takes over from strategy 0 (or from none, at the start); while strategy 1 commands,
// strategy 0 takes over once the share reaches highShare or the side's summed rating exceeds the
// enemy's by more than powerRatio. Every tick it passes on to the commanding strategy.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Commanders/CommanderBase.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct SideResources;

struct StrategySwitcher : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kCheckEvery = 100;

    osk::Ref<osk::Array> strategies; // CommanderBase[], entries 0 and 1 are used
    float lowShare;
    float highShare;
    float powerRatio;
    osk::Ref<CommanderBase> current; // the commanding strategy, null before the first switch
    int32_t currentIndex;
    osk::Ref<SideResources> economy;

    void Ctor();
    void Start();
    // Overrides.
    void OnTick(int32_t tick, TaskManager* manager);
    bool IsReady();

    // Hands command to strategies[index]; an index the array does not hold is refused with an
    // error and changes nothing.
    void SwitchTo(int32_t index);
    // Ends the commanding strategy, then begins the new one (when there is one).
    void SetStrategy(CommanderBase* strategy);
    static float SumRating(osk::ListObject* units);
    static osk::Class* StrategyArrayClass();
};
} // namespace Game
