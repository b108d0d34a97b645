#pragma once
// Game.MainMenuScreen: the menu scene's first page. Its six slots: 1 map selection, 2 a rated
// battle at the player's rank, 3 the Game Center interface (enabled exactly while the player is
// signed in, checked every tenth frame), 4 an external link (only with boot flag A), 5 sound on
// or off (its icon shows the state), 6 reset all progress (not with boot flag B). It shows the
// rating and the rank insignia, and when it appears it may show one of two one-time prompts: the
// rating prompt, or else the rank notice.
#include <cstdint>
#include "Game/Interface/Widgets/IconSwitchLook.h"
#include "Game/Interface/Cards/RankCard.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Screens/Results/RankNoticeScreen.h"
#include "Game/Screens/Results/RatingPrompt.h"

namespace Game
{
struct MainMenuScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Menu";

    osk::Ref<UiButton> slot1;
    osk::Ref<UiButton> slot2;
    osk::Ref<UiButton> slot3; // Game Center
    osk::Ref<UiButton> slot4;
    osk::Ref<UiButton> slot5; // sound
    osk::Ref<UiButton> slot6;
    osk::Ref<RankCard> rankCard;
    osk::Ref<RatingPrompt> ratingPrompt;
    osk::Ref<RankNoticeScreen> rankNotice;
    osk::Ref<osk::String> linkUrl;
    osk::Ref<IconSwitchLook> soundIcon; // found at start-up: the sound button's look, or null
    int32_t pollCounter;

    void Ctor();
    // Engine messages: start-up, and every frame.
    void Start();
    void Update();
    void Setup();
    void PollGameCenter();
    osk::String* GetLinkUrl();

    void OnGameCenterClicked(UiButton* button);
    void OnLinkClicked(UiButton* button);
    void OnMapSelectionClicked(UiButton* button);
    void OnSoundClicked(UiButton* button);
    void OnResetClicked(UiButton* button);
    void OnRankedBattleClicked(UiButton* button);
    void ApplySound(bool on);
    void CheckPrompts();
    // Override: presented, the menu tries its prompts.
    void OnShown();
};
} // namespace Game
