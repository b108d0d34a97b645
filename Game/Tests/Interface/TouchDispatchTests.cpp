// Touch records through panels to buttons: depth order, per-finger capture released only by an
// ended record, refused finger ids, and the button's pressed and clicked events and look.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Widgets/FourStateLook.h"
#include "Game/Interface/Elements/UiPanel.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
using Game::FourStateLook;
using Game::TouchRecord;
using Game::UiButton;
using Game::UiElement;
using Game::UiPanel;
// Feeds touch records to a panel and compares the button events they cause, as lists of text
// lines, with the expected sequence. Buttons register with their parent panel when enabled; the
// panel picks a handler by depth and hit test, and a finger that was taken stays bound to that
// handler until it ends. The log is shared and TakeLog empties it, so each check sees just the
// events since the previous one. Captures outlive a record too, so a test that reuses a finger has
// to end it first.
typedef std::vector<std::string> Lines;

class TouchDispatchTest : public InterfaceTest
{
protected:
    UiPanel* MakePanel(const char* name, TevraEngine::Transform* parent, float width, float height)
    {
        UiPanel* panel = MakeElement<UiPanel>(name, "UiPanel", parent, 0.0f, 0.0f, 0.0f);
        panel->width = width;
        panel->height = height;
        return panel;
    }
    // The position is local to the panel, and z decides the depth. The fixed 100 x 50 size is what
    // the coordinates in the tests are based on: a button at x = 200 covers 150 to 250.
    UiButton* MakeButton(const char* name, UiPanel* panel, float x, float y, float z)
    {
        UiButton* button = MakeElement<UiButton>(name, "UiButton", TransformOf(panel), x, y, z);
        button->width = 100.0f;
        button->height = 50.0f;
        // Registered by the element's enable message with the parent's container.
        Watch(button);
        return button;
    }
    // Returns the panel's answer: true when it keeps the record, false when it lets the record
    // pass on.
    bool Send(UiPanel* panel, int32_t finger, int32_t phase, float x, float y)
    {
        return panel->HandleTouch(Record(finger, phase, x, y));
    }
};

TEST_F(TouchDispatchTest, ElementDepthIsLocalZTimesAHundredRoundedToEven)
{
    // Ties go to the even number: 0.125 * 100 = 12.5 gives 12, while 0.135 * 100 = 13.5 gives 14.
    // A product too large for the integer is held at its maximum instead of wrapping.
    struct Case
    {
        float z;
        int32_t depth;
    } cases[] = {{0.125f, 12}, {0.135f, 14}, {-0.05f, -5}, {0.0f, 0}, {1e30f, 2147483647}};
    UiElement* element = MakeElement<UiElement>("E", "UiElement", nullptr, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases)
    {
        TevraEngine::Transform::set_localPosition(TransformOf(element), TevraEngine::Vector3{3.0f, 4.0f, c.z});
        EXPECT_EQ(osk::CallVirtual<&UiElement::GetDepth>(element), c.depth) << c.z;
    }
    // The reverse conversion, 5 / 100 = 0.05, must change z alone; x is still the 3 set in the
    // loop.
    element->SetDepth(5);
    const TevraEngine::Vector3 position = element->GetLocalPosition();
    EXPECT_FLOAT_EQ(position.z, 0.05f);
    EXPECT_FLOAT_EQ(position.x, 3.0f);
}

TEST_F(TouchDispatchTest, OnlyTheHiddenInterfaceLayerCountsAsHidden)
{
    UiElement* element = MakeElement<UiElement>("E", "UiElement", nullptr, 0.0f, 0.0f, 0.0f);
    auto* gameObject = TevraEngine::Component::get_gameObject(element);
    // Layer 0 is neither the shown layer 30 nor the hidden layer 31, and it counts as visible.
    TevraEngine::GameObject::set_layer(gameObject, 0);
    EXPECT_TRUE(element->IsVisible());
    osk::CallVirtual<&UiElement::SetVisible>(element, false);
    EXPECT_EQ(TevraEngine::GameObject::get_layer(gameObject), 31);
    EXPECT_FALSE(element->IsVisible());
    osk::CallVirtual<&UiElement::SetVisible>(element, true);
    // Showing puts the element on layer 30; the layer 0 it had before hiding is not restored.
    EXPECT_EQ(TevraEngine::GameObject::get_layer(gameObject), 30);
}

TEST_F(TouchDispatchTest, NearerHandlersAreAskedFirstAndAddingTwiceKeepsOneEntry)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 400.0f, 400.0f);
    // Far is added first but has depth 5 against Near's 2, so the order of asking must come from
    // the depth and not from the order of registration.
    UiButton* far = MakeButton("Far", panel, 0.0f, 0.0f, 0.05f);
    UiButton* near = MakeButton("Near", panel, 0.0f, 0.0f, 0.02f);
    panel->AddHandler(reinterpret_cast<Game::ITouchHandler*>(far));
    EXPECT_EQ(panel->handlers->size, 2);
    osk::Collect();
    // The point (10, 10) lies inside both buttons. Near takes the record, so Far logs nothing.
    EXPECT_TRUE(Send(panel, 0, Game::kTouchBegan, 10.0f, 10.0f));
    EXPECT_TRUE(Send(panel, 0, Game::kTouchEnded, 10.0f, 10.0f));
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Near", "clicked Near"}));
    EXPECT_FALSE(far->pressed);
    EXPECT_FALSE(near->pressed);
}

TEST_F(TouchDispatchTest, ACapturedFingerStaysWithItsButtonWhereverItGoes)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    MakeButton("Left", panel, -200.0f, 0.0f, 0.0f);
    MakeButton("Right", panel, 200.0f, 0.0f, 0.0f);
    Send(panel, 0, Game::kTouchBegan, -200.0f, 0.0f);
    Send(panel, 0, Game::kTouchMoved, 200.0f, 0.0f); // over the other button
    Send(panel, 0, Game::kTouchEnded, 200.0f, 0.0f); // released outside its own
    // No click, because the release was outside Left, and nothing for Right, because the captured
    // finger was not offered to it.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Left"}));
    // The ended record let the finger go: the next one goes to whatever it lands on.
    Send(panel, 0, Game::kTouchBegan, 200.0f, 0.0f);
    Send(panel, 0, Game::kTouchEnded, 200.0f, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Right", "clicked Right"}));
}

TEST_F(TouchDispatchTest, ACancelledRecordKeepsTheCapture)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    UiButton* left = MakeButton("Left", panel, -200.0f, 0.0f, 0.0f);
    MakeButton("Right", panel, 200.0f, 0.0f, 0.0f);
    Send(panel, 0, Game::kTouchBegan, -200.0f, 0.0f);
    Send(panel, 0, Game::kTouchCancelled, -200.0f, 0.0f);
    // Cancelling lifts the button's pressed state, but the panel still holds the finger for it.
    EXPECT_FALSE(left->pressed);
    // This lands on Right, yet it goes to Left, which presses again without the point being inside
    // it.
    Send(panel, 0, Game::kTouchBegan, 200.0f, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Left", "pressed Left"}));
}

// A handler destroyed while it holds a finger gives the finger back: its records are not handed
// to a dead object, and the finger's next record finds what it lands on.
TEST_F(TouchDispatchTest, ACapturedFingerWhoseHandlerWasDestroyedIsReleased)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    UiButton* left = MakeButton("Left", panel, -200.0f, 0.0f, 0.0f);
    MakeButton("Right", panel, 200.0f, 0.0f, 0.0f);
    Send(panel, 0, Game::kTouchBegan, -200.0f, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Left"}));
    // Destroys the button while the panel still has it as the finger's handler; left must not be
    // used after this.
    TevraEngine::Object::DestroyImmediate(TevraEngine::Component::get_gameObject(left));
    osk::Collect();
    Send(panel, 0, Game::kTouchBegan, 200.0f, 0.0f);
    Send(panel, 0, Game::kTouchEnded, 200.0f, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed Right", "clicked Right"}));
}

TEST_F(TouchDispatchTest, RefusedFingerIdsReachNoHandler)
{
    // With multiTouch off just finger 0 is taken; with it on 4 is still taken and 5 is not.
    // Negative ids are refused either way. For a refused id the answer is the opposite of
    // passThrough: finger 1 gives true on a keeping panel and false on one that passes through.
    struct Case
    {
        bool multiTouch;
        bool passThrough;
        int32_t finger;
        bool taken;
        bool answer;
    } cases[] = {
        {false, false, 0, true, true},   {false, false, 1, false, true}, {false, true, 1, false, false},
        {true, false, 4, true, true},    {true, false, 5, false, true},  {true, false, -1, false, true},
        {true, true, -7, false, false},  {false, false, -1, false, true},
    };
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    MakeButton("B", panel, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases)
    {
        panel->multiTouch = c.multiTouch;
        panel->passThrough = c.passThrough;
        EXPECT_EQ(Send(panel, c.finger, Game::kTouchBegan, 0.0f, 0.0f), c.answer) << c.finger;
        EXPECT_EQ(gametests::TakeLog(), c.taken ? Lines{"pressed B"} : Lines{}) << c.finger;
        // Ends the finger so that its capture does not carry over into the next case. The point is
        // outside the button, so no click line gets into the next case's log.
        if (c.taken)
            Send(panel, c.finger, Game::kTouchEnded, 500.0f, 500.0f);
    }
}

TEST_F(TouchDispatchTest, APanelKeepsRecordsOverItsEmptyAreaUnlessItPassesThrough)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    MakeButton("B", panel, 0.0f, 0.0f, 0.0f);
    // The point is inside the panel, which reaches to 500, but outside the button, which ends at
    // 50 and 25.
    EXPECT_TRUE(Send(panel, 0, Game::kTouchBegan, 300.0f, 300.0f));
    panel->passThrough = true;
    EXPECT_FALSE(Send(panel, 1, Game::kTouchBegan, 300.0f, 300.0f));
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}

TEST_F(TouchDispatchTest, ButtonAndPanelEdges)
{
    // Button 100 x 50 centred at the origin: x from -50 inclusive to 50 exclusive.
    struct Case
    {
        float x;
        float y;
        // The y range is half-open like the x range, -25 included and 25 not, so two buttons side
        // by side do not both claim their common edge.
        bool hit;
    } cases[] = {{-50.0f, 0.0f, true}, {50.0f, 0.0f, false}, {0.0f, -25.0f, true}, {0.0f, 25.0f, false},
                 {49.99f, 24.99f, true}};
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    UiButton* button = MakeButton("B", panel, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases)
        EXPECT_EQ(button->HitTest(Record(0, 0, c.x, c.y).ray), c.hit) << c.x << "," << c.y;
    // The panel: 1000 x 1000 centred at the origin.
    EXPECT_TRUE(panel->HitTest(Record(0, 0, -500.0f, -500.0f).ray));
    EXPECT_FALSE(panel->HitTest(Record(0, 0, 500.0f, 0.0f).ray));
    EXPECT_FALSE(panel->HitTest(Record(0, 0, 0.0f, 500.0f).ray));
    // A hidden panel fails even at its centre.
    osk::CallVirtual<&UiElement::SetVisible>(panel, false);
    EXPECT_FALSE(panel->HitTest(Record(0, 0, 0.0f, 0.0f).ray));
}

TEST_F(TouchDispatchTest, DisabledAndHiddenButtonsFailTheHitTest)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    UiButton* button = MakeButton("B", panel, 0.0f, 0.0f, 0.0f);
    button->SetDisabled(true);
    EXPECT_FALSE(button->HitTest(Record(0, 0, 0.0f, 0.0f).ray));
    // Enabled again first, so that the next failure can come from hiding alone.
    button->SetDisabled(false);
    osk::CallVirtual<&UiElement::SetVisible>(button, false);
    EXPECT_FALSE(button->HitTest(Record(0, 0, 0.0f, 0.0f).ray));
    Send(panel, 0, Game::kTouchBegan, 0.0f, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}

TEST_F(TouchDispatchTest, TheLookFollowsTheFingerInAndOutAndOneReleaseInsideClicksOnce)
{
    UiPanel* panel = MakePanel("Panel", nullptr, 1000.0f, 1000.0f);
    UiButton* button = MakeButton("B", panel, 0.0f, 0.0f, 0.0f);
    FourStateLook* look = AddGame<FourStateLook>(*MakeGameObject("Look"), "FourStateLook");
    UiElement* visuals[4];
    for (int i = 0; i < 4; ++i)
    {
        visuals[i] = MakeElement<UiElement>("V", "UiElement", nullptr, 0.0f, 0.0f, 0.0f);
        // The index in the look's array is the state that shows the visual: 0 normal, 2 pressed, 3
        // disabled.
        osk::ArrayElements<UiElement*>(look->visuals)[i] = visuals[i];
    }
    button->look = look;
    // All four visuals start out visible; showing the button makes the look apply its state, which
    // leaves one of them.
    osk::CallVirtual<&UiElement::SetVisible>(button, true);
    auto shown = [&] {
        std::vector<bool> result;
        for (UiElement* visual : visuals)
            result.push_back(visual->IsVisible());
        return result;
    };
    const std::vector<bool> normal{true, false, false, false};
    const std::vector<bool> pressed{false, false, true, false};
    EXPECT_EQ(shown(), normal);
    Send(panel, 0, Game::kTouchBegan, 0.0f, 0.0f);
    EXPECT_EQ(shown(), pressed);
    // The finger is outside the button, but the capture still brings the record to it, so the look
    // can drop back to normal.
    Send(panel, 0, Game::kTouchMoved, 300.0f, 0.0f);
    EXPECT_EQ(shown(), normal);
    // Coming back inside restores the pressed look without a second "pressed" event, as the log
    // check below confirms.
    Send(panel, 0, Game::kTouchMoved, 10.0f, 0.0f);
    EXPECT_EQ(shown(), pressed);
    Send(panel, 0, Game::kTouchEnded, 10.0f, 0.0f);
    EXPECT_EQ(shown(), normal);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed B", "clicked B"}));
    // Disabled shows the disabled visual; enabled again goes back to normal, not to state 1.
    look->SetState(1);
    button->SetDisabled(true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
    button->SetDisabled(false);
    EXPECT_EQ(shown(), normal);
    // Shown again while its stored state is pressed, the look shows the pressed visual.
    osk::CallVirtual<&UiElement::SetVisible>(button, false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
    // Writes the field directly, so the visuals stay hidden until the button is shown and the
    // stored state is applied.
    look->state = 2;
    osk::CallVirtual<&UiElement::SetVisible>(button, true);
    EXPECT_EQ(shown(), pressed);
}

TEST_F(TouchDispatchTest, ReparentingMovesTheRegistrationAndNoParentRegistersNowhere)
{
    UiPanel* first = MakePanel("First", nullptr, 1000.0f, 1000.0f);
    UiPanel* second = MakePanel("Second", nullptr, 1000.0f, 1000.0f);
    UiButton* button = MakeButton("B", first, 0.0f, 0.0f, 0.0f);
    // Asserted first, so that the 0 after the move shows a removal and not a registration that did
    // not happen.
    ASSERT_EQ(first->handlers->size, 1);
    // Changing the parent takes the button out of the old panel's handlers as well as adding it to
    // the new one's; otherwise both panels would send it records.
    button->SetParent(TransformOf(second));
    EXPECT_EQ(first->handlers->size, 0);
    EXPECT_EQ(second->handlers->size, 1);
    button->SetParent(nullptr);
    EXPECT_EQ(second->handlers->size, 0);
}
} // namespace
