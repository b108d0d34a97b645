// Tap buttons fire on touch-down and ignore touches while selected or disabled; steppers report
// -1 and +1 from their buttons' clicks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Widgets/FourStateLook.h"
#include "Game/Interface/Elements/UiPanel.h"
#include "Game/Interface/Widgets/UiStepper.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.TapWatcher: logs "tapped <name>" and "stepped <step>".
struct TapWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    // The button's name goes into the log, so a test can tell which of several overlapping buttons
    // fired.
    void OnTapped(Game::UiTapButton* button)
    {
        Log().push_back("tapped " + osk::ToUtf8(TevraEngine::Object::get_name(button)));
    }
    void OnStepped(Game::UiStepper*, int32_t step) { Log().push_back("stepped " + std::to_string(step)); }
};

OSK_DEFINE_CLASS(TapWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnTapped, "button");
    OSK_METHOD(OnStepped, "stepper", "step");
}
} // namespace gametests

namespace
{
using Game::FourStateLook;
using Game::UiElement;
using Game::UiPanel;
using Game::UiTapButton;
typedef std::vector<std::string> Lines;

// Sends touches to one large panel and reads the outcome from a log. Buttons are children of that
// panel, and the watcher hears each of them, so the log shows both who took a touch and that
// nobody else did.
class TapButtonTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        m_Panel = MakeElement<UiPanel>("Panel", "UiPanel", nullptr, 0.0f, 0.0f, 0.0f);
        m_Panel->width = 1000.0f;
        m_Panel->height = 1000.0f;
        m_TapWatcher = static_cast<gametests::TapWatcher*>(osk::AllocateObject(gametests::TapWatcher::GetClass()));
    }
    // Buttons made here share the same place and size and differ only in z, which decides who is
    // offered a touch first.
    UiTapButton* MakeTap(const char* name, float z)
    {
        UiTapButton* tap = MakeElement<UiTapButton>(name, "UiTapButton", TransformOf(m_Panel), 0.0f, 0.0f, z);
        tap->width = 100.0f;
        tap->height = 100.0f;
        tap->Tapped.Subscribe<&gametests::TapWatcher::OnTapped>(m_TapWatcher);
        return tap;
    }
    void Send(int32_t phase, float x, float y) { m_Panel->HandleTouch(Record(0, phase, x, y)); }

    UiPanel* m_Panel = nullptr;
    gametests::TapWatcher* m_TapWatcher = nullptr;
};

TEST_F(TapButtonTest, ATapFiresOnTouchDownAndLaterRecordsDoNothing)
{
    UiTapButton* tap = MakeTap("Tab", 0.0f);
    FourStateLook* look = AddGame<FourStateLook>(*MakeGameObject("Look"), "FourStateLook");
    UiElement* pressedVisual = MakeElement<UiElement>("V", "UiElement", nullptr, 0.0f, 0.0f, 0.0f);
    // Slot 2 holds the visual for the pressed state. It is the only one filled, since the test
    // follows just that state.
    osk::ArrayElements<UiElement*>(look->visuals)[2] = pressedVisual;
    tap->look = look;
    // Showing the button after its look is attached puts the look into its unpressed state, so the
    // pressed visual starts out hidden.
    osk::CallVirtual<&UiElement::SetVisible>(tap, true);
    EXPECT_FALSE(pressedVisual->IsVisible());
    Send(Game::kTouchBegan, 10.0f, 10.0f);
    // TakeLog also empties the log, which is why the check after the later records can expect
    // nothing at all.
    EXPECT_EQ(gametests::TakeLog(), Lines{"tapped Tab"});
    EXPECT_TRUE(pressedVisual->IsVisible());
    // The finger leaves the 100 wide button and lifts far outside it. An ordinary click would be
    // lost this way, but the tap has already fired.
    Send(Game::kTouchMoved, 400.0f, 400.0f);
    Send(Game::kTouchEnded, 400.0f, 400.0f);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    // The tap button never releases its look, and hiding the button hides the look too.
    EXPECT_TRUE(pressedVisual->IsVisible());
    osk::CallVirtual<&UiElement::SetVisible>(tap, false);
    EXPECT_FALSE(pressedVisual->IsVisible());
}

TEST_F(TapButtonTest, SelectedOrDisabledTapButtonsLetTheTouchGoToTheNextHandler)
{
    struct Case
    {
        bool selected;
        bool disabled;
        const char* taker;
    } cases[] = {{false, false, "tapped Front"}, {true, false, "tapped Back"}, {false, true, "tapped Back"}};
    // Both buttons cover the touched point, and Front is asked first. Back hears the touch only
    // when Front declines it.
    UiTapButton* front = MakeTap("Front", 0.01f);
    MakeTap("Back", 0.02f);
    for (const Case& c : cases)
    {
        // Both flags are set on every pass, so the selection from the second case does not carry
        // over into the third.
        front->SetSelected(c.selected);
        front->SetDisabled(c.disabled);
        Send(Game::kTouchBegan, 0.0f, 0.0f);
        // Ending the touch closes it before the next case begins a new one.
        Send(Game::kTouchEnded, 0.0f, 0.0f);
        EXPECT_EQ(gametests::TakeLog(), Lines{c.taker}) << c.selected << c.disabled;
    }
}

TEST_F(TapButtonTest, AStepperReportsMinusAndPlusAndDisablesBothButtons)
{
    auto* stepper = MakeElement<Game::UiStepper>("Stepper", "UiStepper", nullptr, 0.0f, 0.0f, 0.0f);
    stepper->width = 400.0f;
    stepper->height = 100.0f;
    Game::UiButton* buttons[2];
    for (int i = 0; i < 2; ++i)
    {
        buttons[i] = MakeElement<Game::UiButton>(i == 0 ? "Minus" : "Plus", "UiButton", TransformOf(stepper),
                                                 i == 0 ? -100.0f : 100.0f, 0.0f, 0.0f);
        buttons[i]->width = 100.0f;
        buttons[i]->height = 100.0f;
    }
    // The buttons must be assigned before the frame runs. The stepper subscribes to them at start,
    // so buttons assigned later would not be heard.
    stepper->minusButton = buttons[0];
    stepper->plusButton = buttons[1];
    stepper->Stepped.Subscribe<&gametests::TapWatcher::OnStepped>(m_TapWatcher);
    RunFrame(); // start: the stepper subscribes to its buttons
    for (float x : {-100.0f, 100.0f, 100.0f})
    {
        stepper->HandleTouch(Record(0, Game::kTouchBegan, x, 0.0f));
        stepper->HandleTouch(Record(0, Game::kTouchEnded, x, 0.0f));
    }
    // Each click reports its own step and not a running total: two clicks on plus give 1 and 1,
    // not 1 and 2.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"stepped -1", "stepped 1", "stepped 1"}));
    stepper->SetDisabled(true);
    EXPECT_TRUE(buttons[0]->IsDisabled());
    EXPECT_TRUE(buttons[1]->IsDisabled());
    // The same touch on plus was reported before, so the empty log below comes from disabling the
    // stepper and not from a missed button.
    stepper->HandleTouch(Record(0, Game::kTouchBegan, 100.0f, 0.0f));
    stepper->HandleTouch(Record(0, Game::kTouchEnded, 100.0f, 0.0f));
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}
} // namespace
