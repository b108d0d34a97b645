#pragma once
// Game.BuildMenuScreen: the in-match screen from which the player orders a structure on a build
// site. Category tabs choose a row of products; each slot card shows its product's name, cost,
// level and spinning preview, and can be pressed when the product may be ordered now (its
// required building stands, it is not a one-of-a-kind product that stands already, and the player
// can pay). Pressing a slot spawns the product on the site through the side's unit factory, pays
// for it once the spawn has succeeded, and closes the screen; a refused spawn costs nothing. The
// screen refreshes while shown when the player's resources or the standing buildings change.
// Previews and levels are kept by the product's place in the factory's list (ids are sparse).
#include <cstdint>
#include "Game/Interface/Cards/BuildCategory.h"
#include "Game/Interface/Cards/BuildLevel.h"
#include "Game/Interface/Cards/PreviewModel.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct BuildMenuScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Build";

    osk::Ref<UiButton> closeButton;
    osk::Ref<osk::ListObject> categoryTabs;  // List<UiTapButton>, one per category
    osk::Ref<osk::ListObject> slotButtons;   // List<UiButton>, each look a SlotCard
    osk::Ref<TevraEngine::Behaviour> activeWhileShown;
    osk::Ref<osk::Array> categories;         // BuildCategory[]
    osk::Ref<osk::Array> levels;             // BuildLevel[], by the product's place in the factory
    osk::Ref<BuildSite> site;                // the site the screen was opened for, or none
    osk::Ref<PlayerResources> account;
    osk::Ref<UnitFactory> factory;
    osk::Ref<UnitComponentRegistry> registry;
    osk::Ref<osk::Array> previews;           // PreviewModel[], by the product's place in the factory
    int32_t currentCategory;

    void Ctor();
    // Once: the player's resources, their unit factory and registry (by the resources' tag), the
    // previews and the subscriptions.
    void Start();
    void OpenFor(BuildSite* target);
    void OnResourcesChanged(ResourceCounterBase* counter, int32_t value);
    void OnBuildingAdded(UnitComponentRegistry* sender, TevraEngine::Object* structure);
    void OnBuildingRemoved(UnitComponentRegistry* sender, TevraEngine::Object* structure);
    void RefreshIfShown();
    // Overrides of the screen's hooks.
    void OnShown();
    void OnHidden();
    void OnCategoryTapped(UiTapButton* tab);
    void SelectCategory(int32_t index);
    void Refresh();
    void OrderSlot(UiButton* button);
    // Takes a structure placed on the site out of play again (it could not be paid for).
    void RemoveUnpaid(BuildSite* target);
    void OnCloseClicked(UiButton* button);
    void Close();

    // The product of slot index in the current category; null when the slot has none.
    TunedBehaviour* GetSlotProduct(int32_t index);
    // The product's preview and level, by its place in the factory; null when there is none.
    PreviewModel* GetPreview(TunedBehaviour* product);
    BuildLevel* GetLevel(TunedBehaviour* product);
    // Whether the product may be ordered now, leaving payment aside.
    bool IsRequirementMet(TunedBehaviour* product);
    bool IsTaken(TunedBehaviour* product);
};
} // namespace Game
