#pragma once
// Game.RatingScreen: the page that asks the player to rate the game, with one button per answer
// (rate now, later, never). Each button raises its answer's event with the screen.
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"

namespace Game
{
struct RatingScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    osk::Event<RatingScreen*> Rate;
    osk::Event<RatingScreen*> Later;
    osk::Event<RatingScreen*> Decline;
    osk::Ref<UiButton> rateButton;
    osk::Ref<UiButton> laterButton;
    osk::Ref<UiButton> declineButton;

    void Ctor();
    // Joins each button's click to its answer's event.
    void Start();
    void OnRateClicked(UiButton* button);
    void OnLaterClicked(UiButton* button);
    void OnDeclineClicked(UiButton* button);
    // The rating page of the scene's screen navigator, and back from it.
    void ShowPrompt();
    void HidePrompt();
};
} // namespace Game
