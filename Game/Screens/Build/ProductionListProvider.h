#pragma once
// Game.ProductionListProvider: a tab showing one of the production building's two lists of jobs
// (list selector 0 or 1; any other shows every item locked) and how far each has come.
#include "Game/Screens/Build/BuildingListProvider.h"

namespace Game
{
struct ProductionListProvider : BuildingListProvider
{
    OSK_CLASS(BuildingListProvider);

    int32_t listSelector;

    void Ctor();
    // The job at index of the selected list; null without a ready building or list.
    UnlockItem* GetItem(int32_t index);
    int32_t IndexOfItem(UnlockItem* job);
    // Overrides of BuildingListProvider.
    void ConfigureItem(int32_t index, UiButton* button);
    void OnItemClicked(int32_t index);
    int32_t IndexOfChanged(UpgradeItem* item);
};
} // namespace Game
