#pragma once
// Game.BuildingListProvider: what one tab of the building screen shows: it follows the first
// production building its side's unit factory spawns (until that building leaves play), fills the
// screen's item buttons from one of the building's lists, and orders an item when its button is
// pressed. Before a building stands every item shows as locked. The kinds say which list.
#include <cstdint>
#include "Game/Interface/Cards/InfoCard.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Screens/Build/ListItemDefinition.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Game/Units/Structures/UpgradeStructure.h"

namespace Game
{
struct BuildingScreen;

struct BuildingListProvider : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kDefaultTag = "Blue";
    static constexpr const char* kNoBuildingText = "Build a workshop first";
    static constexpr const char* kLockedText = "Locked";
    static constexpr const char* kBlockedText = "Done";
    static constexpr const char* kReadyText = "Ready";
    static constexpr const char* kNotEnoughResourcesText = "Not enough resources";
    static constexpr const char* kTopLevelText = "Top level";

    osk::Ref<osk::String> sourceTag;
    osk::Ref<BuildingScreen> screen;
    osk::Ref<osk::Array> itemDefinitions; // ListItemDefinition[], one per item position
    osk::Ref<UpgradeStructure> building;  // the building followed, or none
    osk::Ref<PlayerResources> resources;
    osk::Ref<osk::Array> previews; // PreviewModel[], one per item definition

    void Ctor();
    void Start();
    // The factory by the source tag, the resources and the previews; the kinds add their own.
    void Setup();
    void OnUnitSpawned(UnitFactory* factory, TunedBehaviour* unit);
    void Release(CombatUnit* unit);
    void OnItemChanged(UpgradeStructure* sender, UpgradeItem* item);
    // The building followed when it is ready; null otherwise.
    UpgradeStructure* GetReadyBuilding();
    int32_t GetDefinitionCount();
    // Hides the button past the definitions; otherwise shows it and answers its view with the
    // definition's title and preview, or null when the button has no view.
    InfoCard* PrepareItem(int32_t index, UiButton* button);
    // Whether the player can pay the cost now (not while spending is locked).
    bool CanPay(int32_t cost);
    // Starts the item on the ready building when the player can pay for it, and charges it.
    void StartPaid(UpgradeStructure* ready, UpgradeItem* item, int32_t cost);
    // An item that may be ordered: its cost, and ready when the player can pay, else refused.
    void ShowOrderable(InfoCard* view, UiButton* button, int32_t cost);
    // The status of a running job or upgrade: its progress in whole tens ("00%" .. "100%").
    static osk::String* ProgressText(float progress);

    // Virtual, in this order.
    void Attach(BuildingScreen* target);
    void ConfigureItem(int32_t index, UiButton* button);
    void OnItemClicked(int32_t index);
    // The position of a changed item of the provider's list; -1 for an item of another list.
    int32_t IndexOfChanged(UpgradeItem* item);
};
} // namespace Game
