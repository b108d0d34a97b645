// The menu scene's screens: the main menu's slots by boot flag, its rating and insignia, the sound
// switch and its icon, the one-time prompts when it appears (the rating prompt first, else the
// rank notice) and the reset of all progress; the rank notice shown once per progress history at
// its threshold.
#include <gtest/gtest.h>
#include <string>
#include "Game/Interface/Widgets/IconSwitchLook.h"
#include "Game/Interface/Cards/RankCard.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MainMenuScreen.h"
#include "Game/Screens/Menus/MapSelectScreen.h"
#include "Game/Screens/Results/RankNoticeScreen.h"
#include "Game/Screens/Results/RatingPrompt.h"
#include "Game/Screens/Results/RatingScreen.h"
#include "Game/Tests/Fixtures/ScreenFixture.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
namespace te = TevraEngine;
using Game::GameFlow;
using Game::GameStatistics;
using Game::MainMenuScreen;
using Game::RankNoticeScreen;

// Reads the active flag of the button's own object, which is how the menu hides a slot.
bool Active(Game::UiButton* button)
{
    return te::GameObject::get_activeSelf(te::Component::get_gameObject(button));
}

// Leaves building the menu to each test instead of doing it in SetUp, because the menu takes in
// stored settings and progress as it starts and first appears. Flags, rating, rank and match
// results that should affect that first appearance must be stored before MakeMenu is called.
class MenuScreenTest : public ScreenTest
{
protected:
    // The menu, the rank notice, the map selection and the rating page under one navigator; the
    // menu's page is the default.
    void MakeMenu()
    {
        menu = MakeScreen<MainMenuScreen>("Menu", "MainMenuScreen");
        menu->slot1 = MakeButton("Map Selection");
        menu->slot2 = MakeButton("Rated Battle");
        menu->slot3 = MakeButton("Game Center");
        menu->slot4 = MakeButton("Link");
        menu->slot5 = MakeButton("Sound");
        menu->slot6 = MakeButton("Reset");
        speaker = AddGame<Game::IconSwitchLook>(*MakeGameObject("Speaker"), "IconSwitchLook");
        // Two icons, where index 0 stands for sound off and 1 for sound on.
        speaker->icons = MakeSwitch("Speaker Icons", 2);
        menu->slot5->look = speaker;
        menu->rankCard = AddGame<Game::RankCard>(*MakeGameObject("Rank Card"), "RankCard");
        menu->rankCard->numberLabel = MakeLabel("Rating");
        menu->linkUrl = osk::NewString("https://example.com/mechs");
        notice = MakeScreen<RankNoticeScreen>("Rank Notice", "RankNoticeScreen");
        notice->closeButton = MakeButton("Close");
        // Rank 2 is the lowest that brings up the notice; the tests try ranks on both sides of it.
        notice->rankThreshold = 2;
        menu->rankNotice = notice;
        rating = MakeScreen<Game::RatingScreen>("Rating", "RatingScreen");
        prompt = AddGame<Game::RatingPrompt>(*MakeGameObject("Prompt"), "RatingPrompt");
        menu->ratingPrompt = prompt;
        mapSelect = MakeScreen<Game::MapSelectScreen>("Map Selection Page", "MapSelectScreen");
        // The frame starts the components before the navigator exists. Making the navigator then
        // shows the menu's page, and that appearance can already open the rating page or the
        // notice.
        RunFrame();
        // The numbers are positions in the screen list just before them, so reordering that list
        // means changing the pages too.
        navigator = MakeNavigator({menu, notice, rating, mapSelect}, {{MainMenuScreen::kPageName, {0}},
                                                                      {RankNoticeScreen::kPageName, {1}},
                                                                      {"Rating", {2}},
                                                                      {Game::MapSelectScreen::kPageName, {3}}});
    }

    MainMenuScreen* menu = nullptr;
    Game::IconSwitchLook* speaker = nullptr;
    RankNoticeScreen* notice = nullptr;
    Game::RatingScreen* rating = nullptr;
    Game::RatingPrompt* prompt = nullptr;
    Game::MapSelectScreen* mapSelect = nullptr;
    Game::ScreenNavigator* navigator = nullptr;
};

// Goes through all four flag pairs. The link is there exactly when flag A is set and the reset
// exactly when flag B is not, so A alone shows both and B alone shows neither.
TEST_F(MenuScreenTest, TheLinkAndResetSlotsFollowTheBootFlags)
{
    struct Case
    {
        bool flagA, flagB;
        bool linkActive, resetActive;
    } cases[] = {{false, false, false, true}, {true, false, true, true}, {false, true, false, false},
                 {true, true, true, false}};
    for (const Case& c : cases)
    {
        GameFlow::SetBootFlagA(c.flagA);
        GameFlow::SetBootFlagB(c.flagB);
        // Builds a new menu on each pass, after the flags are set; the fixture's fields then point
        // at the newest one.
        MakeMenu();
        EXPECT_EQ(Active(menu->slot4), c.linkActive) << c.flagA << c.flagB;
        EXPECT_EQ(Active(menu->slot6), c.resetActive) << c.flagA << c.flagB;
        // The other four slots must stay active whatever the flags say.
        EXPECT_TRUE(Active(menu->slot1) && Active(menu->slot2) && Active(menu->slot3) && Active(menu->slot5));
    }
}

TEST_F(MenuScreenTest, TheMenuShowsTheRatingAndSwitchingSoundTwiceRestoresEverything)
{
    GameStatistics::SetRating(140);
    // Starting from sound off makes the check at start meaningful: the icon and the volume must
    // both follow the stored setting before anything is clicked.
    GameFlow::SetSoundOn(false);
    MakeMenu();
    EXPECT_EQ(TextOf(menu->rankCard->numberLabel), "140");
    EXPECT_EQ(speaker->GetSelected(), 0) << "the stored setting applied at start";
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 0.0f);
    // One click has to change three things together: the stored setting, the listener's volume and
    // the icon. The second click must take all three back.
    Click(menu->slot5);
    EXPECT_TRUE(GameFlow::IsSoundOn());
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 1.0f);
    EXPECT_EQ(speaker->GetSelected(), 1);
    Click(menu->slot5);
    EXPECT_FALSE(GameFlow::IsSoundOn());
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 0.0f);
    EXPECT_EQ(speaker->GetSelected(), 0);
}

TEST_F(MenuScreenTest, TheMapSelectionButtonOpensItsPageAndBackReturnsToTheMenu)
{
    MakeMenu();
    EXPECT_EQ(CurrentPage(navigator), MainMenuScreen::kPageName);
    Click(menu->slot1);
    EXPECT_EQ(CurrentPage(navigator), Game::MapSelectScreen::kPageName) << "a page never shown before opens";
    // MakeMenu gives the map page no back button, so its handler is called directly.
    mapSelect->OnBackClicked(nullptr);
    EXPECT_EQ(CurrentPage(navigator), MainMenuScreen::kPageName);
}

TEST_F(MenuScreenTest, TheRankNoticeShowsOnceAtItsThresholdAndAResetLetsItShowAgain)
{
    MakeMenu();
    // The rows run in order and share the stored record. Rank 1 is too low, the first 2 shows the
    // notice and records it, and the second 2 and the 5 are refused because of that record.
    struct Case
    {
        int32_t rank;
        bool shows;
    } cases[] = {{1, false}, {2, true}, {2, false}, {5, false}};
    for (const Case& c : cases)
    {
        GameStatistics::SetRank(c.rank);
        EXPECT_EQ(notice->TryShow(), c.shows) << c.rank;
        // The rank stands in for the history here: the record is set at the first rank of 2 and
        // stays set through the later rows.
        EXPECT_EQ(RankNoticeScreen::IsShownBefore(), c.rank >= 2) << c.rank;
    }
    EXPECT_EQ(CurrentPage(navigator), RankNoticeScreen::kPageName);
    Click(notice->closeButton);
    // The menu appears again with rank 5, well over the threshold, and still stays in front, since
    // the notice is already on record.
    EXPECT_EQ(CurrentPage(navigator), MainMenuScreen::kPageName);

    GameStatistics::SetRating(600);
    Click(menu->slot6);
    // A reset puts the rating back to its starting value of 25, not to 0, while the rank does go
    // to 0.
    EXPECT_EQ(GameStatistics::GetRating(), 25);
    EXPECT_EQ(GameStatistics::GetRank(), 0);
    EXPECT_FALSE(RankNoticeScreen::IsShownBefore());
    // Rank 3 skips past the threshold of 2, so the notice has to accept any rank from there up and
    // not just an exact match.
    GameStatistics::SetRank(3);
    EXPECT_TRUE(notice->TryShow());
}

TEST_F(MenuScreenTest, WhenTheRatingPromptShowsTheRankNoticeWaitsForTheNextAppearance)
{
    // Enough matches and the last one won: the rating prompt asks.
    GameStatistics::SetMatchesPlayed(20);
    GameStatistics::SetLastMatchWon(true);
    // Rank 4 makes the notice due as well, so both prompts compete for the same appearance of the
    // menu.
    GameStatistics::SetRank(4);
    MakeMenu();
    EXPECT_EQ(CurrentPage(navigator), "Rating");
    // Being passed over must not count as shown, or the notice would be lost for good.
    EXPECT_FALSE(RankNoticeScreen::IsShownBefore());

    // Ends the rating questions, so that showing the menu again leaves the way free for the
    // notice.
    Game::RatingPrompt::SetDone(1);
    navigator->ShowPageByName(osk::NewString(MainMenuScreen::kPageName));
    EXPECT_EQ(CurrentPage(navigator), RankNoticeScreen::kPageName);
    EXPECT_TRUE(RankNoticeScreen::IsShownBefore());
}
} // namespace
