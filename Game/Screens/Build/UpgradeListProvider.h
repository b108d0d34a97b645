#pragma once
// Game.UpgradeListProvider: a tab showing the production building's upgrades with their levels.
#include "Game/Screens/Build/BuildingListProvider.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"

namespace Game
{
struct UpgradeListProvider : BuildingListProvider
{
    OSK_CLASS(BuildingListProvider);

    osk::Ref<UnitComponentRegistry> registry;

    void Ctor();
    void Start();
    // The side's level of upgrade type 0, 1 or 2; 0 for any other.
    int32_t GetTypeLevel(int32_t index);
    LevelUpgradeItem* GetUpgrade(int32_t index);
    // Overrides of BuildingListProvider.
    void ConfigureItem(int32_t index, UiButton* button);
    void OnItemClicked(int32_t index);
    int32_t IndexOfChanged(UpgradeItem* item);
};
} // namespace Game
