// The rating prompt: asked only after enough matches and a victory, never while suppressed or
// once answered for good, and "later" moves the next question back; the screen's buttons raise
// the answers.
#include <gtest/gtest.h>
#include <string>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Results/RatingPrompt.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Game::GameStatistics;
using Game::RatingPrompt;
using Game::RatingScreen;
using Game::ScreenNavigator;
using Game::ScreenPage;

// Sets up a prompt, its screen and a navigator with two pages, and drives the answers by calling
// the screen's handlers. Match results and the prompt's own record are stored statically, so they
// carry over between passes of a loop, and the tests reset the record themselves.
class RatingPromptTest : public StoredProgressTest
{
protected:
    void SetUp() override
    {
        StoredProgressTest::SetUp();
        m_Navigator = AddGame<ScreenNavigator>(*MakeGameObject("Navigator"), "ScreenNavigator");
        auto* menu = AddGame<Game::UiScreen>(*MakeGameObject("Menu"), "UiScreen");
        m_Screen = AddGame<RatingScreen>(*MakeGameObject("Rating"), "RatingScreen");
        // The positions here are the numbers given to MakePage below: 0 for the menu and 1 for the
        // rating screen.
        Game::UiScreen* screens[] = {menu, m_Screen};
        for (Game::UiScreen* screen : screens)
            osk::ListAdd(m_Navigator->screens, &screen);
        for (ScreenPage* page : {MakePage("Menu", 0), MakePage("Rating", 1)})
            osk::ListAdd(m_Navigator->pages, &page);
        // Comes after the lists are filled, and leaves the menu as the current page, which the
        // tests expect whenever the prompt does not ask.
        m_Navigator->Reset();
        m_Prompt = AddGame<RatingPrompt>(*MakeGameObject("Prompt"), "RatingPrompt");
        m_Prompt->storeUrl = osk::NewString("https://apps.example.com/mechs");
    }

    static ScreenPage* MakePage(const char* name, int32_t screen)
    {
        auto* page = static_cast<ScreenPage*>(osk::AllocateObject(ScreenPage::GetClass()));
        // AllocateObject only provides the object; Ctor has to run before the fields are used,
        // since the list of visible screens is added to right after.
        page->Ctor();
        page->name = osk::NewString(name);
        osk::ListAdd(page->visibleScreens, &screen);
        return page;
    }
    // The current page is the last entry of the navigator's history. With no history yet the
    // result is an empty string, which matches no page name.
    std::string CurrentPage()
    {
        osk::ListObject* history = m_Navigator->history;
        if (history == nullptr || history->size == 0)
            return "";
        ScreenPage* page = *static_cast<ScreenPage**>(osk::ListElementAddress(history, history->size - 1));
        return osk::ToUtf8(page->name);
    }
    static void Played(int32_t matches, bool lastWon)
    {
        GameStatistics::SetMatchesPlayed(matches);
        GameStatistics::SetLastMatchWon(lastWon);
    }

    ScreenNavigator* m_Navigator = nullptr;
    RatingScreen* m_Screen = nullptr;
    RatingPrompt* m_Prompt = nullptr;
};

// Five matches are the least that will do: 4 with a win is refused and 5 with a win asks. A lost
// last match or boot flag B blocks the question even at 5.
TEST_F(RatingPromptTest, AsksOnlyAfterEnoughMatchesEndingInAVictory)
{
    struct Case
    {
        int32_t matches;
        bool won;
        bool suppressed;
        bool asks;
    } cases[] = {
        {4, true, false, false},
        {5, false, false, false},
        {5, true, true, false},
        {0, true, false, false},
        {5, true, false, true},
        {12, true, false, true},
    };
    for (const Case& c : cases)
    {
        Played(c.matches, c.won);
        Game::GameFlow::SetBootFlagB(c.suppressed);
        EXPECT_EQ(c.asks, m_Prompt->TryShow()) << c.matches << " " << c.won << " " << c.suppressed;
        EXPECT_EQ(c.asks ? "Rating" : "Menu", CurrentPage());
        if (c.asks)
            m_Screen->OnLaterClicked(nullptr);
        // Clears the mark that "later" leaves behind, so each row starts from the same state.
        RatingPrompt::Reset();
    }
}

// The next question comes five matches after the mark, which is the match count at the time of the
// answer. "Later" at 5 sets the mark to 5, so 9 is refused and 10 asks; "later" at 10 moves it on
// to 15.
TEST_F(RatingPromptTest, LaterMovesTheNextQuestionBackByRemindAfterMatches)
{
    Played(5, true);
    ASSERT_TRUE(m_Prompt->TryShow());
    m_Screen->OnLaterClicked(nullptr);
    EXPECT_EQ("Menu", CurrentPage());
    EXPECT_EQ(5, RatingPrompt::GetRemindMark());
    Played(9, true);
    EXPECT_FALSE(m_Prompt->TryShow());
    Played(10, true);
    ASSERT_TRUE(m_Prompt->TryShow());
    m_Screen->OnLaterClicked(nullptr);
    EXPECT_EQ(10, RatingPrompt::GetRemindMark());
    Played(14, true);
    EXPECT_FALSE(m_Prompt->TryShow());
    Played(15, true);
    EXPECT_TRUE(m_Prompt->TryShow());
}

TEST_F(RatingPromptTest, RateAndDeclineEndTheQuestionsUntilReset)
{
    for (bool rate : {true, false})
    {
        Played(5, true);
        ASSERT_TRUE(m_Prompt->TryShow());
        if (rate)
            m_Screen->OnRateClicked(nullptr);
        else
            m_Screen->OnDeclineClicked(nullptr);
        EXPECT_EQ("Menu", CurrentPage());
        EXPECT_TRUE(RatingPrompt::IsDone());
        // Far past any threshold, so only the final answer can be what holds the question back.
        Played(100, true);
        EXPECT_FALSE(m_Prompt->TryShow());
        // The answer unsubscribed the prompt: another click answers nothing.
        m_Screen->OnLaterClicked(nullptr);
        // Had the click still been heard, the mark would now be 100.
        EXPECT_EQ(0, RatingPrompt::GetRemindMark());
        RatingPrompt::Reset();
        EXPECT_FALSE(RatingPrompt::IsDone());
        EXPECT_TRUE(m_Prompt->TryShow());
        m_Screen->OnLaterClicked(nullptr);
        // "Later" was just answered at 100 matches, which sets the mark to 100. Without this reset
        // the second pass, with 5 matches, would fall short of 105 and its first question would
        // not appear.
        RatingPrompt::Reset();
    }
}

// Five added to INT32_MAX in 32 bits would wrap to -2147483644, which any match count exceeds, and
// the prompt would ask. The true threshold, 2147483652, is above every count an int32_t can hold,
// so it must refuse.
TEST_F(RatingPromptTest, AHugeRemindMarkDoesNotWrapTheThreshold)
{
    RatingPrompt::SetRemindMark(INT32_MAX);
    Played(INT32_MAX, true);
    EXPECT_FALSE(m_Prompt->TryShow());
}
} // namespace
