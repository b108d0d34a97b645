/*
 * Builds the menu page once in Start and then lets button events drive it. Setup subscribes the
 * handlers, fills the rank card, finds the sound icon and applies the stored sound setting; Update
 * only keeps the Game Center button in step with the sign-in state. The handlers keep little state
 * here: they read GameFlow and GameStatistics at the moment of the click. A reset therefore ends
 * by reloading the scene, which runs Setup again on the cleared data.
 */
#include "Game/Screens/Menus/MainMenuScreen.h"
#include "Game/Battle/Match/MusicPlayer.h"
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Screens/Services/GameCenterService.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MapSelectScreen.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Game/Screens/Services/SettingsService.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
void Deactivate(UiButton* button)
{
    // Switches off the button's whole game object, so its children disappear with it.
    if (IsPresent(button))
        te::GameObject::SetActive(te::Component::get_gameObject(button), false);
}
} // namespace

void MainMenuScreen::Ctor()
{
    UiScreen::Ctor();
    pollCounter = 0;
}

void MainMenuScreen::Start()
{
    Setup();
}

void MainMenuScreen::Update()
{
    PollGameCenter();
}

void MainMenuScreen::Setup()
{
    if (IsPresent(slot1))
        slot1->Clicked.Subscribe<&MainMenuScreen::OnMapSelectionClicked>(this);
    if (IsPresent(slot2))
        slot2->Clicked.Subscribe<&MainMenuScreen::OnRankedBattleClicked>(this);
    if (IsPresent(slot3))
        slot3->Clicked.Subscribe<&MainMenuScreen::OnGameCenterClicked>(this);
    // The boot flags are read only here, so a change to them shows after the scene is loaded
    // again. With neither flag stored, slot 4 is hidden and slot 6 is offered.
    if (!GameFlow::IsBootFlagA())
        Deactivate(slot4);
    else if (IsPresent(slot4))
        slot4->Clicked.Subscribe<&MainMenuScreen::OnLinkClicked>(this);
    if (IsPresent(slot5))
        slot5->Clicked.Subscribe<&MainMenuScreen::OnSoundClicked>(this);
    if (GameFlow::IsBootFlagB())
        Deactivate(slot6);
    else if (IsPresent(slot6))
        slot6->Clicked.Subscribe<&MainMenuScreen::OnResetClicked>(this);
    if (IsPresent(rankCard))
    {
        rankCard->SetNumber(GameStatistics::GetRating());
        rankCard->SetImage(CurrentInsignia());
    }
    // Must come before ApplySound, which sets this icon. A look of another class yields null, and
    // the sound button then works without an icon.
    soundIcon = IsPresent(slot5) && IsPresent(slot5->look)
                    ? static_cast<IconSwitchLook*>(osk::IsInstance(slot5->look.Get(), IconSwitchLook::GetClass()))
                    : nullptr;
    // Brings the engine's volume and the icon in line with the stored setting; the same value is
    // written back.
    ApplySound(GameFlow::IsSoundOn());
    MusicPlayer::PlayNextIfPresent();
}

void MainMenuScreen::PollGameCenter()
{
    // The value before the increment is tested, so the very first frame already checks, then
    // frames 10, 20 and so on.
    const int32_t read = pollCounter;
    // Going back to 0 at the largest value avoids a signed overflow, which is undefined in C++.
    pollCounter = read == INT32_MAX ? 0 : read + 1;
    if (read % 10 != 0 || !IsPresent(slot3))
        return;
    const bool authenticated = GameCenterService::IsAuthenticated();
    // Equal values mean the button is wrong: disabled while signed in, or enabled while signed
    // out. SetDisabled is thus called only on a change.
    if (slot3->IsDisabled() == authenticated)
        slot3->SetDisabled(!authenticated);
}

osk::String* MainMenuScreen::GetLinkUrl()
{
    return linkUrl;
}

void MainMenuScreen::OnGameCenterClicked(UiButton*)
{
    if (SettingsService* service = SettingsService::Instance())
        service->ShowSocialInterface();
}

void MainMenuScreen::OnLinkClicked(UiButton*)
{
    if (linkUrl != nullptr)
        te::Application::OpenURL(linkUrl);
}

void MainMenuScreen::OnMapSelectionClicked(UiButton*)
{
    // The search finds active objects only; without such a page the click does nothing.
    if (MapSelectScreen* screen = te::Object::FindObjectOfType<MapSelectScreen>())
        screen->Open();
}

void MainMenuScreen::OnSoundClicked(UiButton*)
{
    // Toggles from the stored setting rather than from the icon, so it works when the icon is
    // null.
    ApplySound(!GameFlow::IsSoundOn());
}

void MainMenuScreen::OnResetClicked(UiButton*)
{
    // The local records are cleared first and do not depend on the service: when there is none,
    // only the achievements and leaderboards are left out.
    GameStatistics::ResetAll();
    RatingPrompt::Reset();
    RankNoticeScreen::ResetShown();
    if (SettingsService* service = SettingsService::Instance())
    {
        service->ResetAchievements();
        service->ResetLeaderboards();
    }
    // Must stay last, so that the new page reads the rating, insignia and prompt states after the
    // reset.
    GameFlow::ReloadActiveScene();
}

void MainMenuScreen::OnRankedBattleClicked(UiButton*)
{
    // The rank is read at the click, not taken from the card, which was filled at start-up.
    BotLevelTable::StartRatedMatch(GameStatistics::GetRank());
}

void MainMenuScreen::ApplySound(bool on)
{
    GameFlow::SetSoundOn(on);
    // The icon's look 1 stands for sound on and look 0 for sound off.
    if (IsPresent(soundIcon))
        soundIcon->Select(on ? 1 : 0);
}

void MainMenuScreen::CheckPrompts()
{
    // Returning here keeps both prompts from opening at once; the rank notice gets its turn the
    // next time the page is shown without the rating prompt.
    if (IsPresent(ratingPrompt) && ratingPrompt->TryShow())
        return;
    if (IsPresent(rankNotice))
        rankNotice->TryShow();
}

void MainMenuScreen::OnShown()
{
    CheckPrompts();
}

OSK_DEFINE_CLASS(MainMenuScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(slot1);
    OSK_FIELD(slot2);
    OSK_FIELD(slot3);
    OSK_FIELD(slot4);
    OSK_FIELD(slot5);
    OSK_FIELD(slot6);
    OSK_FIELD(rankCard);
    OSK_FIELD(ratingPrompt);
    OSK_FIELD(rankNotice);
    OSK_FIELD(linkUrl);
    OSK_FIELD(soundIcon, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(pollCounter, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(Setup);
    OSK_METHOD(PollGameCenter);
    OSK_METHOD(GetLinkUrl);
    OSK_METHOD(OnGameCenterClicked, "button");
    OSK_METHOD(OnLinkClicked, "button");
    OSK_METHOD(OnMapSelectionClicked, "button");
    OSK_METHOD(OnSoundClicked, "button");
    OSK_METHOD(OnResetClicked, "button");
    OSK_METHOD(OnRankedBattleClicked, "button");
    OSK_METHOD(ApplySound, "on");
    OSK_METHOD(CheckPrompts);
    OSK_METHOD(OnShown, osk::kVirtual);
}
} // namespace Game
