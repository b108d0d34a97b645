/*
 * Checks how touches become a simulated mouse and GUI mouse events, using hand-built UITouch
 * objects. The fixture delivers them to its own TouchInput, and Frame publishes them and runs a
 * TouchMouseSimulation over the result, so a test reads keys and position from the input manager
 * and events from the GUI queue. The last test skips that path and calls the static conversion
 * directly. The input manager and the queue are global, so the fixture clears the queue around
 * each test.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <memory>
#include <vector>
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/TouchMouseSimulation.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// Twice the 375 by 667 points of the fixture's view in both directions, so one point is exactly
// two pixels: (100, 100) from the top left becomes (200, 1134) from the bottom left.
Vector2f MouseTestScreen()
{
    return Vector2f(750.0f, 1334.0f);
}

class TouchMouseTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        // Input() dereferences the global pointer, so the manager has to be installed before the
        // next line uses it.
        InstallInputManager();
        Input().SetSimulateMouseWithTouches(true);
        GetGUIEventManager().Clear();
        m_Touches.SetScreenSizeQuery(&MouseTestScreen);
        m_Touches.SetMainView(&m_MainView);
        m_Touches.Reset();
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        PlayerEngineTest::TearDown();
    }
    InputManager& Input() { return *GetInputManagerPtr(); }
    // The touch also joins m_Live, the list of touches the system still knows. ProcessTouches
    // cancels a tracked touch that is missing from it, so earlier fingers stay down when a new one
    // arrives.
    std::shared_ptr<UITouch> Down(double x, double y, UITouchType type = UITouchTypeDirect, int taps = 1)
    {
        auto touch = std::make_shared<UITouch>();
        touch->setView(&m_MainView);
        touch->setPhase(UITouchPhaseBegan);
        touch->setType(type);
        touch->setLocation({x, y});
        touch->setPreviousLocation({x, y});
        touch->setTapCount(taps);
        m_Live.push_back(touch);
        m_Touches.ProcessTouches({touch}, m_Live);
        return touch;
    }
    // Takes a touch that Down returned and that has not ended yet, since an end looks it up in
    // m_Live. The touch is still listed while its end is delivered and is dropped afterwards.
    void Change(const std::shared_ptr<UITouch>& touch, int phase, double x, double y)
    {
        touch->setPhase(phase);
        // Saved before the new location overwrites it; the difference between the two becomes the
        // touch's deltaPosition.
        touch->setPreviousLocation(touch->locationInView(nullptr));
        touch->setLocation({x, y});
        m_Touches.ProcessTouches({touch}, m_Live);
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
            m_Live.erase(std::find(m_Live.begin(), m_Live.end(), touch));
    }
    // One frame: settle the touches, then simulate the mouse.
    void Frame()
    {
        // The old frame is closed and the queue emptied before the update, so what a test reads
        // afterwards comes from this frame alone. The touches must be finished before the mouse
        // runs, because the mouse reads the published list.
        Input().InputEndFrame();
        GetGUIEventManager().Clear();
        m_Touches.FinishTouchFrame();
        m_Mouse.Update(m_Touches, GetInputManagerPtr(), GetGUIEventManager());
    }
    std::vector<GUIInputEvent> GuiEvents()
    {
        std::vector<GUIInputEvent> events;
        for (size_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            events.push_back(GetGUIEventManager().GetEvent(i));
        return events;
    }

    UIView m_MainView{CGRect{0, 0, 375, 667}};
    std::vector<std::shared_ptr<UITouch>> m_Live;
    TouchInput m_Touches;
    TouchMouseSimulation m_Mouse;
};
} // namespace

TEST_F(TouchMouseTest, TwoFingersHoldTwoButtonsAtTheirMidpoint)
{
    Down(100, 100);
    Down(200, 300);
    Frame();
    EXPECT_TRUE(Input().GetKey(323));
    EXPECT_TRUE(Input().GetKeyDown(323));
    EXPECT_TRUE(Input().GetKey(324));
    EXPECT_FALSE(Input().GetKey(325));
    // The fingers land at (200, 1134) and (400, 734) in pixels, so their mean is (300, 934).
    EXPECT_FLOAT_EQ(300.0f, Input().GetMousePosition().x);
    EXPECT_FLOAT_EQ(1334.0f - 400.0f, Input().GetMousePosition().y);

    const auto events = GuiEvents();
    ASSERT_EQ(3u, events.size()); // the move to the midpoint, then both presses
    EXPECT_EQ(GUIInputEvent::kMouseMove, events[0].type);
    EXPECT_EQ(GUIInputEvent::kMouseDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    EXPECT_EQ(GUIInputEvent::kMouseDown, events[2].type);
    EXPECT_EQ(1, events[2].button);
    // GUI positions count from the top.
    EXPECT_FLOAT_EQ(400.0f, events[1].mousePosition.y);
}

TEST_F(TouchMouseTest, AnIndirectTouchCountsTowardTheDivisorButNotTheSum)
{
    Down(100, 100);
    Down(300, 100, UITouchTypeIndirect);
    Frame();
    EXPECT_FLOAT_EQ(100.0f, Input().GetMousePosition().x); // (200 + nothing) / 2
    EXPECT_TRUE(Input().GetKey(323));
    EXPECT_FALSE(Input().GetKey(324)); // indirect touches hold no button
}

TEST_F(TouchMouseTest, LiftingReleasesTheButtonAndSendsAFarRelease)
{
    auto finger = Down(100, 100, UITouchTypeDirect, 2);
    Frame();
    // Ten points to the right are 20 pixels, and the button was already held in the frame before,
    // so the GUI gets a drag and not a move.
    Change(finger, UITouchPhaseMoved, 110, 100);
    Frame();
    auto events = GuiEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(GUIInputEvent::kMouseDrag, events[0].type);
    EXPECT_EQ(2, events[0].clickCount);
    EXPECT_FLOAT_EQ(20.0f, events[0].delta.x);

    // The finger lifts where it already was, so the mouse delta is zero and no move precedes the
    // two releases.
    Change(finger, UITouchPhaseEnded, 110, 100);
    Frame();
    EXPECT_FALSE(Input().GetKey(323));
    EXPECT_TRUE(Input().GetKeyUp(323));
    events = GuiEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(GUIInputEvent::kMouseUp, events[0].type);
    EXPECT_EQ(GUIInputEvent::kMouseUp, events[1].type);
    EXPECT_EQ(FLT_MAX, events[1].mousePosition.x);
}

TEST_F(TouchMouseTest, ACancelledTouchLeavesTheMouseWhereItWas)
{
    auto finger = Down(100, 100);
    Frame();
    // The cancelled touch is still published, but it is left out of the mean, so its new location
    // at (240, 1094) has no effect.
    Change(finger, UITouchPhaseCancelled, 120, 120);
    Frame();
    EXPECT_FLOAT_EQ(200.0f, Input().GetMousePosition().x);
    EXPECT_FLOAT_EQ(1334.0f - 200.0f, Input().GetMousePosition().y);
    EXPECT_FALSE(Input().GetKey(323));
}

TEST_F(TouchMouseTest, WithoutSimulationTheButtonsStayUpButTheGuiStillHearsTouches)
{
    Input().SetSimulateMouseWithTouches(false);
    Down(100, 100);
    Frame();
    EXPECT_FALSE(Input().GetKey(323));
    const auto events = GuiEvents();
    ASSERT_FALSE(events.empty());
    // The mouse also travels from the origin to the first touch, which queues a move ahead of the
    // press, so the press is the last event.
    EXPECT_EQ(GUIInputEvent::kMouseDown, events.back().type);
}

TEST_F(TouchMouseTest, WithLegacyTrackingOffTouchesBecomeGuiEventsDirectly)
{
    struct Case
    {
        int phase;
        int type; // -1: no event
    };
    const Case cases[] = {{UITouchPhaseBegan, GUIInputEvent::kMouseDown},
                          {UITouchPhaseMoved, GUIInputEvent::kMouseDrag},
                          {UITouchPhaseStationary, -1},
                          {UITouchPhaseEnded, GUIInputEvent::kMouseUp},
                          {UITouchPhaseCancelled, GUIInputEvent::kMouseUp}};
    for (const Case& c : cases)
    {
        // The cases share the global queue, so the events of the previous case must go before this
        // one is counted.
        GetGUIEventManager().Clear();
        auto touch = std::make_shared<UITouch>();
        touch->setView(&m_MainView);
        touch->setPhase(c.phase);
        touch->setLocation({100, 100});
        TouchMouseSimulation::SendGUIEventsFromTouches(m_Touches, {touch}, GetGUIEventManager());
        const auto events = GuiEvents();
        if (c.type < 0)
        {
            EXPECT_TRUE(events.empty()) << c.phase;
            continue;
        }
        ASSERT_EQ(1u, events.size()) << c.phase;
        EXPECT_EQ(c.type, events[0].type) << c.phase;
        EXPECT_FLOAT_EQ(200.0f, events[0].mousePosition.x);
        EXPECT_FLOAT_EQ(200.0f, events[0].mousePosition.y);
        EXPECT_EQ(1.0f, events[0].pressure);
    }
}
