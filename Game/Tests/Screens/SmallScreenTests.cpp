// The small screens and widgets: a paged list's pages, buttons, remembered page and clicked
// indices; the timer's text; the step bar; the item panel's four states; text lines in range.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Screens/Build/ItemStatePanel.h"
#include "Game/Screens/Menus/PagedListScreen.h"
#include "Game/Screens/Match/StepScreen.h"
#include "Game/Screens/Menus/TextListScreen.h"
#include "Game/Screens/Match/TimerLabel.h"
#include "Game/Tests/Fixtures/ScreenElementsFixture.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace gametests
{
// GameTests.CountedSource: a list of count items whose fills are logged as "fill <index>".
struct CountedSource : Game::ListItemSource
{
    OSK_CLASS(Game::ListItemSource);
    int32_t count;
    int32_t GetCount() { return count; }
    // Logs whatever index it is given without comparing it with count, so fills past the end of
    // the list show up in the log.
    void Fill(Game::UiButton*, int32_t index) { Log().push_back("fill " + std::to_string(index)); }
};

OSK_DEFINE_CLASS(CountedSource, kImageName, kNamespace)
{
    OSK_FIELD(count);
    OSK_METHOD(GetCount, osk::kVirtual);
    OSK_METHOD(Fill, "element", "index", osk::kVirtual);
}

// GameTests.ListWatcher: logs "page <n>" and "clicked <n>".
struct ListWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnPageChanged(Game::PagedListScreen*, int32_t page) { Log().push_back("page " + std::to_string(page)); }
    void OnItemClicked(Game::PagedListScreen*, int32_t item) { Log().push_back("clicked " + std::to_string(item)); }
};

OSK_DEFINE_CLASS(ListWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnPageChanged, "screen", "page");
    OSK_METHOD(OnItemClicked, "screen", "item");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
typedef std::vector<std::string> Lines;

class SmallScreenTest : public ScreenElementsTest<GameSceneTest>
{
};

class PagedListTest : public SmallScreenTest
{
protected:
    void SetUp() override
    {
        SmallScreenTest::SetUp();
        list = AddGame<Game::PagedListScreen>(*MakeGameObject("Maps"), "PagedListScreen");
        list->listName = osk::NewString(kListName);
        // The page is remembered in the player's preferences, which can outlast a test. The key is
        // removed before the list starts, so that a page left from an earlier run cannot change
        // the first one shown.
        te::PlayerPrefs::DeleteKey(list->listName);
        // The number of buttons is the page size, so the four made here are behind the page counts
        // and fill indices expected in the tests below.
        for (int i = 0; i < 4; ++i)
        {
            Game::UiButton* button = Element<Game::UiButton>(("Item " + std::to_string(i)).c_str(), "UiButton");
            osk::ListAdd(list->itemButtons, &button);
            buttons.push_back(button);
        }
        list->previousButton = Element<Game::UiButton>("Previous", "UiButton");
        list->nextButton = Element<Game::UiButton>("Next", "UiButton");
        source = AddTestScript<gametests::CountedSource>(*MakeGameObject("Source"), "CountedSource");
        source->count = 10;
        list->itemSource = source;
        auto* watcher = static_cast<gametests::ListWatcher*>(osk::AllocateObject(gametests::ListWatcher::GetClass()));
        list->PageChanged.Subscribe<&gametests::ListWatcher::OnPageChanged>(watcher);
        list->ItemClicked.Subscribe<&gametests::ListWatcher::OnItemClicked>(watcher);
        // Name, buttons, source and watcher are in place before this frame, in which the list
        // starts. What the start logs is thrown away, so each test sees just its own lines.
        RunFrame(); // starts
        gametests::TakeLog();
    }
    void TearDown() override
    {
        // The name is built anew from the constant, so the key is removed without needing the list
        // itself, and before the base fixture is taken down.
        te::PlayerPrefs::DeleteKey(osk::NewString(kListName));
        SmallScreenTest::TearDown();
    }
    static constexpr const char* kListName = "SmallScreenTests.Maps";
    Game::PagedListScreen* list = nullptr;
    gametests::CountedSource* source = nullptr;
    std::vector<Game::UiButton*> buttons;
};

TEST_F(PagedListTest, TenItemsOnFourButtonsMakeThreePagesAndTheLastFillsPastTheEnd)
{
    list->UpdatePageCount();
    // Ten items on four buttons round up to 3 pages. Page 2 begins at item 2 * 4 = 8, and all four
    // buttons are filled, so the source is asked for 10 and 11 though its last item is 9. A source
    // must accept such indices.
    EXPECT_EQ(list->GetPageCount(), 3);
    list->ShowPage(2);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"fill 8", "fill 9", "fill 10", "fill 11", "page 2"}));
    EXPECT_TRUE(list->previousButton->IsVisible());
    EXPECT_FALSE(list->nextButton->IsVisible());
    EXPECT_EQ(list->GetStoredPage(), 2);
    // Past the last page, and before the first, nothing changes.
    list->ShowPage(3);
    list->ShowPage(-1);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_EQ(list->GetStoredPage(), 2);
    // Previous steps back from the remembered page.
    list->previousButton->Clicked.Raise(list->previousButton);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"fill 4", "fill 5", "fill 6", "fill 7", "page 1"}));
    EXPECT_TRUE(list->previousButton->IsVisible());
    EXPECT_TRUE(list->nextButton->IsVisible());
    // The third button on page 1 is item 6.
    buttons[2]->Clicked.Raise(buttons[2]);
    EXPECT_EQ(gametests::TakeLog(), Lines{"clicked 6"});
}

TEST_F(PagedListTest, PageCountsRoundUpAndAnEmptyListHasNone)
{
    // The count is divided by the four buttons and rounded up: 4 items fit on one page, while 5
    // need a second. No items give 0 pages, not one empty page.
    const struct
    {
        int32_t items;
        int32_t pages;
    } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {10, 3}};
    for (const auto& c : cases)
    {
        source->count = c.items;
        // The source's count can change at any time, so the page count is brought up to date by
        // this call after each change.
        list->UpdatePageCount();
        EXPECT_EQ(list->GetPageCount(), c.pages) << c.items << " items";
    }
    gametests::TakeLog();
    source->count = 0;
    list->UpdatePageCount();
    // Page 0 does not exist when there are no pages, so even the first page is refused, with no
    // fill and no page line.
    list->ShowPage(0);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}

TEST_F(PagedListTest, TheRememberedPageSurvivesUnderTheListsName)
{
    list->UpdatePageCount();
    list->ShowPage(1);
    gametests::TakeLog();
    // This second list has neither buttons nor a source and has not started. It shares just the
    // name with the first, so the page it reports can only come from the store.
    auto* again = AddGame<Game::PagedListScreen>(*MakeGameObject("Maps Again"), "PagedListScreen");
    again->listName = osk::NewString(kListName);
    EXPECT_EQ(again->GetStoredPage(), 1);
    auto* other = AddGame<Game::PagedListScreen>(*MakeGameObject("Other"), "PagedListScreen");
    other->listName = osk::NewString("SmallScreenTests.Other");
    te::PlayerPrefs::DeleteKey(other->listName);
    EXPECT_EQ(other->GetStoredPage(), 0);
    // A remembered page the list no longer has gives way to its last page, which is remembered.
    source->count = 3;
    // Three items make a single page, while page 1 is still remembered. The list falls back to
    // page 0 and stores that. All four buttons are filled again, index 3 lying past the end.
    list->UpdatePageCount();
    list->ShowStoredPage();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"fill 0", "fill 1", "fill 2", "fill 3", "page 0"}));
    EXPECT_EQ(list->GetStoredPage(), 0);
    // So does a damaged one below the first.
    te::PlayerPrefs::SetInt(list->listName, -5);
    // The -5 was written to the store directly, with the list's name as the key. It is raised to
    // 0, since a negative page would give negative item indices.
    list->ShowStoredPage();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"fill 0", "fill 1", "fill 2", "fill 3", "page 0"}));
}

TEST_F(PagedListTest, AButtonNotOfThePageStandsForNoItem)
{
    list->UpdatePageCount();
    list->ShowPage(1);
    gametests::TakeLog();
    Game::UiButton* stranger = Element<Game::UiButton>("Stranger", "UiButton");
    // The handler is called directly, as nothing links this button to the list. A button that is
    // not among the item buttons has no position to work out an item from, and null is handled the
    // same way.
    list->OnItemClicked(stranger);
    list->OnItemClicked(nullptr);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    list->OnItemClicked(buttons[0]);
    EXPECT_EQ(gametests::TakeLog(), Lines{"clicked 4"});
}

TEST(TimerLabelText, MinutesUnpaddedAndSecondsInTwoDigits)
{
    // Seconds are cut, not rounded: 59.99 stays "0:59", and 65.5 is one minute and 5 whole
    // seconds. Zero and negative times give dashes in place of "0:00".
    const struct
    {
        float seconds;
        const char* text;
    } cases[] = {{65.5f, "1:05"}, {600.0f, "10:00"}, {59.99f, "0:59"}, {70.0f, "1:10"}, {0.0f, "-:--"}, {-3.0f, "-:--"}};
    for (const auto& c : cases)
        EXPECT_EQ(osk::ToUtf8(Game::TimerLabel::Format(c.seconds)), c.text) << c.seconds;
}

TEST_F(SmallScreenTest, TheStepBarLightsTheLevelsEighthsHalvesToEven)
{
    auto* screen = AddGame<Game::StepScreen>(*MakeGameObject("Volume"), "StepScreen");
    screen->bar = Element<Game::UiPipBar>("Bar", "UiPipBar");
    // The level is multiplied by 8 and rounded, with ties going to the even number: 0.3125 gives
    // 2.5 and lights 2, 0.6875 gives 5.5 and lights 6. Rounding halves up would light 3 for the
    // first. The tied levels are exact in binary, so they really land on the half.
    const struct
    {
        float level;
        int32_t lit;
    } cases[] = {{0.3f, 2}, {0.6875f, 6}, {0.5f, 4}, {0.3125f, 2}, {0.1875f, 2}, {1.0f, 8}, {0.0f, 0}};
    for (const auto& c : cases)
    {
        screen->SetLevel(c.level);
        EXPECT_EQ(screen->bar->value, c.lit) << c.level;
    }
}

TEST_F(SmallScreenTest, TextLinesOutsideTheLabelsAreIgnored)
{
    auto* screen = AddGame<Game::TextListScreen>(*MakeGameObject("Credits"), "TextListScreen");
    screen->lineLabels = osk::NewArray(Game::UiLabel::GetClass(), 2);
    Game::UiLabel* lines[] = {Label("Line 0"), Label("Line 1")};
    for (int i = 0; i < 2; ++i)
        osk::SetArrayElement(screen->lineLabels, i, lines[i]);
    // The first line's text is kept before the calls, so the check shows that the refused indices
    // 2 and -1 did not spill into a neighbouring label.
    const std::string first = TextOf(lines[0]);
    screen->SetLine(1, osk::NewString("second"));
    screen->SetLine(2, osk::NewString("third"));
    screen->SetLine(-1, osk::NewString("none"));
    EXPECT_EQ(TextOf(lines[0]), first);
    EXPECT_EQ(TextOf(lines[1]), "second");
}

TEST_F(SmallScreenTest, TheItemPanelsStatesShowTheButtonOrTheLabel)
{
    auto* panel = Element<Game::ItemStatePanel>("Upgrades", "ItemStatePanel");
    Game::UiButton* button = Element<Game::UiButton>("Upgrade", "UiButton");
    osk::ListAdd(panel->itemButtons, &button);
    Game::UiLabel* label = Label("Upgrade Label");
    // Buttons, labels and states belong together by index: item 0 is the first entry of each. Each
    // must hold an entry for an item before its state is set.
    panel->itemLabels = osk::NewArray(Game::UiLabel::GetClass(), 1);
    osk::SetArrayElement(panel->itemLabels, 0, label);
    panel->itemStates = osk::NewArray(osk::Corlib().int32, 1);
    label->SetText(osk::NewString("Armour"));
    // One panel runs through the rows in order, so each state must also undo the one before: 7
    // follows 3 and has to clear the disabled mark as well as hide the button. State 2 comes last
    // because it replaces the label's text, and the rows above expect "Armour".
    const struct
    {
        int32_t state;
        bool labelShown;
        bool buttonShown;
        bool disabled;
        const char* text;
    } cases[] = {
        {0, false, true, false, "Armour"},
        {1, true, false, false, "Armour"},
        {3, false, true, true, "Armour"},
        {7, false, false, false, "Armour"},
        {2, true, false, false, Game::ItemStatePanel::kTopLevelText},
    };
    for (const auto& c : cases)
    {
        panel->SetItemState(0, c.state);
        EXPECT_EQ(label->IsVisible(), c.labelShown) << "state " << c.state;
        EXPECT_EQ(button->IsVisible(), c.buttonShown) << "state " << c.state;
        EXPECT_EQ(button->IsDisabled(), c.disabled) << "state " << c.state;
        EXPECT_EQ(TextOf(label), c.text) << "state " << c.state;
    }
    // Set while hidden, a state shows when the panel does.
    osk::CallVirtual<&Game::UiElement::SetVisible>(static_cast<Game::UiElement*>(panel), false);
    // The panel last had state 2, with the label shown. After 3 is set while it is hidden, showing
    // it must bring up the disabled button and not the old label.
    panel->SetItemState(0, 3);
    osk::CallVirtual<&Game::UiElement::SetVisible>(static_cast<Game::UiElement*>(panel), true);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_TRUE(button->IsDisabled());
    EXPECT_FALSE(label->IsVisible());
    // An item the panel does not have is refused.
    panel->SetItemState(4, 1);
    // The panel has one item, so index 4 is out of range. The state of item 0 must still be the 3
    // set above.
    EXPECT_EQ(osk::ArrayElements<int32_t>(panel->itemStates)[0], 3);
}
} // namespace
