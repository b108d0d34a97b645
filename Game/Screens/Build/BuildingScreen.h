#pragma once
// Game.BuildingScreen: the page of the player's production building: a row of tabs, each backed
// by a list provider, over a fixed column of item buttons. It refreshes while shown when the
// player's resources change, and item by item when the followed building reports a change.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Screens/Build/BuildingListProvider.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct BuildingScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Building";

    osk::Ref<UiButton> backButton;
    osk::Ref<osk::ListObject> tabs;        // List<UiTapButton>, tab i for provider i
    osk::Ref<osk::ListObject> itemButtons; // List<UiButton>, each with an InfoCard on its object
    osk::Ref<UiLabel> message;             // shown while the tab's provider has no building
    osk::Ref<osk::Array> providers;        // BuildingListProvider[]
    osk::Ref<TevraEngine::Behaviour> activeWhileShown;
    osk::Ref<PlayerResources> resources;
    int32_t selectedTab;

    void Ctor();
    void Start();
    void Setup();
    void OnTabTapped(UiTapButton* tab);
    void SelectTab(int32_t index);
    void OnItemClicked(UiButton* button);
    void RefreshItems();
    void RefreshItem(int32_t index);
    void RefreshIfShown();
    void OnAmountChanged(ResourceCounterBase* counter, int32_t value);
    void ShowMessage(bool show, osk::String* text);
    // Overrides of the screen's hooks.
    void OnShown();
    void OnHidden();
    void OnBackClicked(UiButton* button);
    void Open();
    BuildingListProvider* GetSelectedProvider();
};
} // namespace Game
