/*
 * Opens and closes the pause page together with the game's paused state, and passes its button
 * clicks on as events. Start runs Setup, which connects each button that is present to a handler
 * raising the matching event with this screen. The handlers change nothing themselves: pausing,
 * resuming and relabelling the sound button happen only when Pause, Resume or SetSoundLabel is
 * called.
 */
#include "Game/Screens/Match/PauseScreen.h"
#include "Game/Interface/Widgets/LabelLook.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void PauseScreen::Ctor()
{
    UiScreen::Ctor();
}

PauseScreen* PauseScreen::Find()
{
    return te::Object::FindObjectOfType<PauseScreen>();
}

void PauseScreen::Start()
{
    Setup();
}

void PauseScreen::Setup()
{
    // Each button is tested on its own, so a page lacking one still connects the others.
    if (IsPresent(firstButton))
        firstButton->Clicked.Subscribe<&PauseScreen::OnFirstButtonClicked>(this);
    if (IsPresent(secondButton))
        secondButton->Clicked.Subscribe<&PauseScreen::OnSecondButtonClicked>(this);
    if (IsPresent(soundButton))
        soundButton->Clicked.Subscribe<&PauseScreen::OnSoundButtonClicked>(this);
}

void PauseScreen::OnFirstButtonClicked(UiButton*)
{
    FirstClicked.Raise(this);
}

void PauseScreen::OnSecondButtonClicked(UiButton*)
{
    SecondClicked.Raise(this);
}

void PauseScreen::OnSoundButtonClicked(UiButton*)
{
    SoundClicked.Raise(this);
}

void PauseScreen::Pause()
{
    OpenPage(this, kPageName);
    GameFlow::SetPaused(true);
}

void PauseScreen::Resume()
{
    // Undoes Pause in reverse order, so time is already running again when the previous page
    // returns.
    GameFlow::SetPaused(false);
    GoBack(this);
}

// Changes the caption only, not the sound itself; the caller passes the state to be shown.
void PauseScreen::SetSoundLabel(bool on)
{
    // The button is tested first because its look is read through it; either may be absent.
    if (!IsPresent(soundButton) || !IsPresent(soundButton->look))
        return;
    // The instance check gives null for a look of another class, which makes the static cast
    // sound. With on true the caption becomes "Sound: on".
    if (auto* caption = static_cast<LabelLook*>(osk::IsInstance(soundButton->look.Get(), LabelLook::GetClass())))
        caption->SetText(osk::NewString(on ? kSoundOnText : kSoundOffText));
}

OSK_DEFINE_CLASS(PauseScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(FirstClicked);
    OSK_FIELD(SecondClicked);
    OSK_FIELD(SoundClicked);
    OSK_FIELD(firstButton);
    OSK_FIELD(secondButton);
    OSK_FIELD(soundButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnFirstButtonClicked, "button");
    OSK_METHOD(OnSecondButtonClicked, "button");
    OSK_METHOD(OnSoundButtonClicked, "button");
    OSK_METHOD(Pause);
    OSK_METHOD(Resume);
    OSK_METHOD(SetSoundLabel, "on");
}
} // namespace Game
