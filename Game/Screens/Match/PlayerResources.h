#pragma once
// Game.PlayerResources: the player's side resources. The same rules as any side, plus the HUD's
// two counters (the amount, rolling to each change, and the supply in use against the limit),
// the total collected during the match (passed on to the match record) and a Changed event raised
// when the side's strength changes (while the HUD's supply counter shows it), from which the
// build screen refreshes what the player can afford.
#include <cstdint>
#include "Game/Screens/Menus/AnimatedCounter.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Screens/Build/SupplyScreen.h"

namespace Game
{
struct PlayerResources : SideResources
{
    OSK_CLASS(SideResources);

    osk::Event<PlayerResources*> Changed;
    osk::Ref<AnimatedCounter> amountDisplay; // found at start-up; may be absent
    osk::Ref<SupplyScreen> supplyDisplay;    // found at start-up; may be absent
    int32_t totalCollected;

    void Ctor();
    void Start();

    // The first loaded PlayerResources; null when the open scenes have none.
    static PlayerResources* Instance();
    int32_t GetTotalCollected();
    void SetTotalCollected(int32_t value);
    // Answers the start-up message: shows the amount and supply on the HUD's counters and follows
    // the side's strength for the supply counter; without the counters it does nothing.
    void Setup();
    void OnStrengthChanged(TeamInfo* sender, int32_t strength);
    // Overrides: income counts towards the total collected.
    void Add(int32_t points);
    bool TrySpend(int32_t cost, bool testOnly);
};
} // namespace Game
