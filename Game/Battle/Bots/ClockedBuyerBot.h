#pragma once
// Game.ClockedBuyerBot: a mech buyer that keeps the ordering machinery of the others (a thinking
// task that orders the paid design when it finishes) and a clock of game time, but chooses no
// design, so it never starts a purchase.
#include <cstdint>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Spawning/MechFactory.h"

namespace Game
{
struct ClockedBuyerBot : BotController
{
    OSK_CLASS(BotController);

    static constexpr int32_t kBuyEvery = 20;

    int32_t taskPriority;
    float taskDuration;
    // Kept with the scene; nothing reads them.
    float settingA;
    float settingB;
    float settingC;
    osk::Ref<SideResources> economy;
    osk::Ref<MechFactory> factory;
    int32_t chosenA;
    int32_t chosenB;
    osk::Ref<TimedTask> task;
    float clock;

    void Ctor();
    void Start();
    void Update();
    void ResetClock();
    // Override: reads its task every 20 ticks and does nothing more.
    void OnTick(int32_t tick, TaskManager* manager);
    // Override: only with its economy and factory.
    bool IsReady();
    void OnTaskStateChanged(TimedTask* changed, int32_t state);
    // Always none.
    MechDesign* ChooseDesign();
};
} // namespace Game
