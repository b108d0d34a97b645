#pragma once
// Game.InMatchScreen: the battle's HUD, the in-match page: the battlefield's touch area (the
// world picker, whose gestures the player's unit commands follow), the minimap, the menu
// button, which raises MenuRequested for the match's controller (it pauses), and the two buttons
// that open the mech build and building pages, which the controller subscribes to itself. The
// match rules open the page when the match starts.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Touch/WorldPicker.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"

namespace Game
{
struct InMatchScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "InMatch";

    osk::Ref<WorldPicker> picker;    // or null
    osk::Ref<MinimapWidget> minimap; // or null
    osk::Event<InMatchScreen*> MenuRequested;
    osk::Ref<UiButton> menuButton;
    osk::Ref<UiButton> mechBuildButton; // or null
    osk::Ref<UiButton> buildingButton;  // or null

    void Ctor();
    static InMatchScreen* Find();
    // Engine message.
    void Start();
    void Setup();
    void OnMenuClicked(UiButton* button);
    // The in-match page.
    void Open();
};
} // namespace Game
