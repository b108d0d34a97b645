#pragma once
// Game.PauseScreen: the page that freezes the battle. Pause opens it and stops game time; Resume
// lets time run again and returns to the page before. Its three buttons only report: the first
// and second action buttons and the sound button raise their events with the screen, and the
// match's controller gives them their meaning (resume, give up, sound on or off). The sound
// button's look is a caption naming the sound state.
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"

namespace Game
{
struct PauseScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Pause";
    static constexpr const char* kSoundOnText = "Sound: on";
    static constexpr const char* kSoundOffText = "Sound: off";

    osk::Event<PauseScreen*> FirstClicked;
    osk::Event<PauseScreen*> SecondClicked;
    osk::Event<PauseScreen*> SoundClicked;
    osk::Ref<UiButton> firstButton;
    osk::Ref<UiButton> secondButton;
    osk::Ref<UiButton> soundButton;

    void Ctor();
    // The first loaded pause screen; null when the open scenes have none.
    static PauseScreen* Find();
    // Engine message.
    void Start();
    void Setup();
    void OnFirstButtonClicked(UiButton* button);
    void OnSecondButtonClicked(UiButton* button);
    void OnSoundButtonClicked(UiButton* button);
    // The pause page, then time scale 0 (with or without a navigator).
    void Pause();
    // Time scale 1, then back.
    void Resume();
    // The sound button's caption names the state; a look of another kind is left alone.
    void SetSoundLabel(bool on);
};
} // namespace Game
