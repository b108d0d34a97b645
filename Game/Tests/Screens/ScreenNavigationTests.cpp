// Screens shown and hidden by pages with a history, and by a stack: which hooks run in which
// order, which screens are left alone, and the owner each screen records.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Elements/ScreenStack.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.LoggingScreen: logs "<object name> <hook>" for each of the four hooks.
struct LoggingScreen : Game::UiScreen
{
    OSK_CLASS(Game::UiScreen);
    // The name is read when the hook runs, and every screen writes to the one shared log. The
    // order of hooks can thus be checked across screens as well as within one, as in "A hidden"
    // before "B showing".
    void Note(const char* hook) { Log().push_back(osk::ToUtf8(TevraEngine::Object::get_name(this)) + " " + hook); }
    void OnShowing() { Note("showing"); }
    void OnShown() { Note("shown"); }
    void OnHiding() { Note("hiding"); }
    void OnHidden() { Note("hidden"); }
};

OSK_DEFINE_CLASS(LoggingScreen, kImageName, kNamespace)
{
    OSK_METHOD(OnShowing, osk::kVirtual);
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHiding, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
}
} // namespace gametests

namespace
{
using Game::ScreenNavigator;
using Game::ScreenPage;
using Game::UiScreen;
using gametests::LoggingScreen;
typedef std::vector<std::string> Lines;

class ScreenNavigationTest : public InterfaceTest
{
protected:
    // A screen whose root element starts hidden.
    LoggingScreen* MakeScreen(const char* name)
    {
        LoggingScreen* screen = AddTestScript<LoggingScreen>(*MakeGameObject(name), "LoggingScreen");
        Game::UiElement* root = MakeElement<Game::UiElement>("Root", "UiElement", nullptr, 0.0f, 0.0f, 0.0f);
        // The root is hidden before the screen gets it, so a screen starts out as not shown and
        // its first show is a real change that runs the hooks.
        osk::CallVirtual<&Game::UiElement::SetVisible>(root, false);
        screen->root = root;
        return screen;
    }
    static ScreenPage* MakePage(const char* name, std::initializer_list<int32_t> screens)
    {
        auto* page = static_cast<ScreenPage*>(osk::AllocateObject(ScreenPage::GetClass()));
        // AllocateObject does not stand in for the constructor, so Ctor is called by hand. It has
        // to come before the loop below, which adds to visibleScreens without creating that list
        // here.
        page->Ctor();
        page->name = osk::NewString(name);
        // The numbers are positions in the navigator's screens list and are not checked here,
        // which lets the page Far carry 7 where there are three screens.
        for (int32_t index : screens)
            osk::ListAdd(page->visibleScreens, &index);
        return page;
    }
    // Screens A, B, C; pages Menu {A}, Play {B, C}, Both {A, B}, Far {A, 7}; Menu is the default.
    ScreenNavigator* MakeNavigator()
    {
        ScreenNavigator* navigator = AddGame<ScreenNavigator>(*MakeGameObject("Navigator"), "ScreenNavigator");
        for (const char* name : {"A", "B", "C"})
        {
            UiScreen* screen = MakeScreen(name);
            m_Screens.push_back(screen);
            // ListAdd takes the address of the element, so the pointer has to sit in a local
            // variable of the list's element type.
            osk::ListAdd(navigator->screens, &screen);
        }
        // The order sets the page indices: Menu 0, Play 1, Both 2, Far 3. A page added here moves
        // the first invalid index, which the ShowPageAt(4) call in a later test relies on.
        for (ScreenPage* page : {MakePage("Menu", {0}), MakePage("Play", {1, 2}), MakePage("Both", {0, 1}),
                                 MakePage("Far", {0, 7})})
            osk::ListAdd(navigator->pages, &page);
        return navigator;
    }
    void ShowByName(ScreenNavigator* navigator, const char* name)
    {
        navigator->ShowPageByName(osk::NewString(name));
    }
    std::vector<bool> Shown()
    {
        std::vector<bool> result;
        for (UiScreen* screen : m_Screens)
            result.push_back(screen->IsShown());
        return result;
    }
    // Filled by MakeNavigator in the order A, B, C, so a position here equals the position in the
    // navigator's list and in the result of Shown(). The stack test makes its screens directly and
    // leaves this empty.
    std::vector<UiScreen*> m_Screens;
};

TEST_F(ScreenNavigationTest, PagesHideBeforeTheyShowAndSharedScreensGetNoHooks)
{
    ScreenNavigator* navigator = MakeNavigator();
    RunFrame(); // start: the default page
    EXPECT_EQ(gametests::TakeLog(), (Lines{"A showing", "A shown"}));
    EXPECT_EQ(m_Screens[0]->owner, navigator);
    // The screens it has not shown reach it too, so that they can open their own pages.
    EXPECT_EQ(m_Screens[1]->owner, navigator);
    EXPECT_EQ(m_Screens[2]->owner, navigator);
    ShowByName(navigator, "Play");
    EXPECT_EQ(gametests::TakeLog(), (Lines{"A hiding", "A hidden", "B showing", "B shown", "C showing", "C shown"}));
    ShowByName(navigator, "Both");
    // Play is {B, C} and Both is {A, B}: C leaves, A comes, and B is on both pages, so no line for
    // it may appear.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"C hiding", "C hidden", "A showing", "A shown"}));
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    // Exact names only; an index past the screens shows nothing for it.
    ShowByName(navigator, "menu");
    ShowByName(navigator, "Nowhere");
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    ShowByName(navigator, "Far");
    // From {A, B} to {A, 7}: A stays without hooks, B goes, and 7 matches no screen, so nothing is
    // shown in its place.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"B hiding", "B hidden"}));
    // Menu, Play, Both and Far make four entries. The two names that matched no page added none.
    EXPECT_EQ(navigator->history->size, 4);
}

TEST_F(ScreenNavigationTest, BackWalksTheHistoryAndStaysOnTheDefaultPageAtTheRoot)
{
    ScreenNavigator* navigator = MakeNavigator();
    RunFrame();
    ShowByName(navigator, "Play");
    ShowByName(navigator, "Both");
    gametests::TakeLog();
    navigator->Back();
    // The history goes from Menu, Play, Both to Menu, Play. Going back follows the same rules as
    // going forward: B is shared and left alone, and A hides before C shows.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"A hiding", "A hidden", "C showing", "C shown"}));
    navigator->Back();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"B hiding", "B hidden", "C hiding", "C hidden", "A showing", "A shown"}));
    EXPECT_EQ(navigator->history->size, 1);
    // One entry is left, and Back keeps it. Were it removed, the size below would be 0 and screen
    // A would have no page behind it.
    navigator->Back();
    navigator->Back();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(navigator->history->size, 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(ScreenNavigationTest, ShowingTheCurrentPageAgainAddsAnEntryAndChangesNothing)
{
    ScreenNavigator* navigator = MakeNavigator();
    RunFrame();
    ShowByName(navigator, "Play");
    gametests::TakeLog();
    ShowByName(navigator, "Play");
    // The entries are now Menu, Play, Play. Back drops the last one and lands on the same page, so
    // no screen changes and no hook runs.
    EXPECT_EQ(navigator->history->size, 3);
    navigator->Back();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, true}));
    // With four pages the valid indices are 0 to 3, so 4 and -1 lie just outside on either side.
    // Both are ignored, and the history keeps the two entries that Back left.
    navigator->ShowPageAt(4);
    navigator->ShowPageAt(-1);
    EXPECT_EQ(navigator->history->size, 2);
    EXPECT_EQ(ScreenNavigator::Find(osk::NewString("Navigator")), navigator);
    EXPECT_EQ(ScreenNavigator::Find(osk::NewString("Nobody")), nullptr);
}

TEST_F(ScreenNavigationTest, AStackShowsOnlyItsTopAndClearsTheOwnerOfWhatItHides)
{
    auto* stack = AddGame<Game::ScreenStack>(*MakeGameObject("Stack"), "ScreenStack");
    UiScreen* a = MakeScreen("A");
    UiScreen* b = MakeScreen("B");
    // Popping an empty stack has to be harmless; Top then gives null.
    stack->Pop();
    EXPECT_EQ(stack->Top(), nullptr);
    stack->Push(a);
    stack->Push(b);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"A showing", "A shown", "A hiding", "A hidden", "B showing", "B shown"}));
    // A is still on the stack below B, yet has no owner while hidden. Code that reads owner can
    // therefore not use it to tell whether a screen is on a stack.
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_EQ(b->owner, stack);
    EXPECT_EQ(stack->Top(), b);
    stack->Pop();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"B hiding", "B hidden", "A showing", "A shown"}));
    stack->Pop();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"A hiding", "A hidden"}));
    EXPECT_FALSE(a->IsShown());
    stack->Pop();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}
} // namespace
