#pragma once
// Game.UnitInfoScreen: the page a tap on a pad holding one of the player's structures opens. It
// shows the structure through its own camera, its name and its health as current of maximum
// (followed live), and offers close and dismantle: dismantling refunds the structure's value to
// the player and removes it from play, and is refused for the player's last structure. The
// screen closes by itself when the structure leaves play.
#include <cstdint>
#include "Game/Interface/Elements/CameraSwitcher.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Units/Structures/TunedBehaviour.h"

namespace Game
{
struct UnitPad;

struct UnitInfoScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "UnitInfo";
    static constexpr const char* kHealthSeparator = " / ";

    osk::Ref<UiButton> closeButton;
    osk::Ref<UiButton> dismantleButton;
    osk::Ref<UiLabel> nameLabel;
    osk::Ref<UiLabel> healthLabel;
    osk::Ref<CameraSwitcher> cameraSwitcher;
    osk::Ref<PlayerResources> resources;
    osk::Ref<UnitPad> pad;

    void Ctor();
    void Start();
    void Setup();
    void Show(UnitPad* target);
    void Close();
    // Overrides of the screen's hooks.
    void OnShown();
    void OnHidden();
    void RefreshLabels();
    void OnHealthChanged(UnitHealth* health);
    void OnUnitRemoved(CombatUnit* unit);
    // The structures in the player side's unit list.
    int32_t CountSameKindUnits();
    void OnCloseClicked(UiButton* button);
    void OnDismantleClicked(UiButton* button);

    // The pad's structure; null without a pad or when the pad is free.
    TunedBehaviour* GetUnit();
    void Unsubscribe(TunedBehaviour* unit);
    void ShowHealth(int32_t current, int32_t maximum);
};
} // namespace Game
