#pragma once
// Game.MechBuildScreen: the page on which the player orders mechs. One toggle per part of each of
// the mech factory's two catalogues chooses the pair; the stand shows the pair's models and the
// panel their stats, cost and the supply the mech needs. Build is enabled only when both parts are
// available to the side, its free supply covers the need and it can pay; pressing it pays the
// base parts' cost and queues the mech. A part the side has unlocked is built and shown as its
// upgraded version. The screen follows research and unlocks through the side's registry, and
// refreshes while shown when the player's money or supply change.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Screens/Build/MechStatsPanel.h"
#include "Game/Screens/Build/PartPreviewStand.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Structures/ResearchItemButton.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct MechBuildScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "MechBuild";
    static constexpr const char* kNotEnoughSupplyText = "Not enough supply";
    static constexpr const char* kNotEnoughResourcesText = "Not enough resources";

    osk::Ref<UiButton> backButton;
    osk::Ref<UiButton> buildButton;
    osk::Ref<PartPreviewStand> previewStand;
    osk::Ref<MechStatsPanel> statsPanel;
    osk::Ref<UiLabel> message; // shows why building is refused
    osk::Ref<osk::ListObject> secondToggles; // List<UiTapButton>, toggle i for part i of the weapons
    osk::Ref<osk::ListObject> firstToggles;  // List<UiTapButton>, toggle j for part j of the chassis
    int32_t selectedSecond;
    int32_t selectedFirst;
    osk::Ref<PlayerResources> resources;
    osk::Ref<MechFactory> factory;
    osk::Ref<UnitComponentRegistry> registry;
    osk::Ref<osk::DictionaryObject> labelMap; // Dictionary<string, ResearchItemButton>: part name to its toggle's label
    int32_t cost;

    void Ctor();
    void Start();
    void Setup();
    void Refresh();
    void OnBuildClicked(UiButton* button);
    void SelectFirst(int32_t index);
    void SelectSecond(int32_t index);
    void RefreshPartLabels();
    void OnPartUpgraded(UnitComponentRegistry* sender, TevraEngine::Object* part);
    void OnPartStateChanged(UnitComponentRegistry* sender, ResearchRecord* record);
    void OnFirstTapped(UiTapButton* toggle);
    void OnSecondTapped(UiTapButton* toggle);
    void RefreshIfShown();
    void OnResourcesChanged(PlayerResources* sender);
    void OnAmountChanged(ResourceCounterBase* counter, int32_t value);
    void OnBackClicked(UiButton* button);
    void Open();
    // Overrides of the screen's hooks.
    void OnShown();
    void OnHidden();
    MechPart* GetFirstPart(int32_t index);
    MechPart* GetSecondPart(int32_t index);
    // The upgraded version's when the side has the part unlocked and it has one; the part's own
    // otherwise.
    int32_t GetEffectiveId(MechPart* part);
    int32_t GetSecondStat(MechPart* part);
    int32_t GetFirstStat1(MechPart* part);
    int32_t GetFirstStat2(MechPart* part);
    MechPart* GetEffectivePart(MechPart* part);
    bool IsAvailable(MechPart* part);

private:
    // Calls f (toggle, its part or null, whether a weapon's) for each present toggle, the weapons'
    // first.
    template <class F>
    void ForEachToggle(F&& f);
};
} // namespace Game
