// The touch pad follows one finger in its own plane and drives a virtual stick whose knob eases
// towards the clamped offset; hiding the pad mid-gesture still ends the gesture.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "Game/Interface/Touch/TouchPad.h"
#include "Game/Interface/Touch/VirtualStick.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"

namespace gametests
{
// GameTests.PadWatcher: logs "began (x, y)", "moved (x, y)" and "ended (x, y)".
struct PadWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Line(const char* what, TevraEngine::Vector2 v)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%s (%.1f, %.1f)", what, v.x, v.y);
        Log().push_back(text);
    }
    void OnBegan(Game::TouchPad*, TevraEngine::Vector2 v) { Line("began", v); }
    void OnMoved(Game::TouchPad*, TevraEngine::Vector2 v) { Line("moved", v); }
    void OnEnded(Game::TouchPad*, TevraEngine::Vector2 v) { Line("ended", v); }
};

OSK_DEFINE_CLASS(PadWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnBegan, "pad", "point");
    OSK_METHOD(OnMoved, "pad", "offset");
    OSK_METHOD(OnEnded, "pad", "offset");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::TouchPad;
using Game::UiElement;
using Game::VirtualStick;
typedef std::vector<std::string> Lines;

class TouchPadTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // The pad at (100, 50); its stick's ring and knob are children of the stick at the pad's origin.
        m_Pad = MakeElement<TouchPad>("Pad", "TouchPad", nullptr, 100.0f, 50.0f, 0.0f);
        m_Pad->width = 400.0f;
        m_Pad->height = 400.0f;
        m_Stick = MakeElement<VirtualStick>("Stick", "VirtualStick", TransformOf(m_Pad), 0.0f, 0.0f, 0.0f);
        m_Ring = MakeElement<UiElement>("Ring", "UiElement", TransformOf(m_Stick), 5.0f, 5.0f, 0.0f);
        m_Knob = MakeElement<UiElement>("Knob", "UiElement", TransformOf(m_Stick), 0.0f, 0.0f, 0.0f);
        m_Stick->baseElement = m_Ring;
        m_Stick->knob = m_Knob;
        m_Pad->stick = m_Stick;
        auto* watcher = static_cast<gametests::PadWatcher*>(osk::AllocateObject(gametests::PadWatcher::GetClass()));
        m_Pad->Began.Subscribe<&gametests::PadWatcher::OnBegan>(watcher);
        m_Pad->Moved.Subscribe<&gametests::PadWatcher::OnMoved>(watcher);
        m_Pad->Ended.Subscribe<&gametests::PadWatcher::OnEnded>(watcher);
    }
    // A record at interface point (x, y); the ray's origin lies 5 units in front of the plane.
    void Send(int32_t finger, int32_t phase, float x, float y) { m_Pad->HandleTouch(Record(finger, phase, x, y)); }
    static Lines Events()
    {
        Lines kept;
        for (const std::string& line : gametests::TakeLog())
            if (line.rfind("frame ", 0) != 0)
                kept.push_back(line);
        return kept;
    }

    TouchPad* m_Pad = nullptr;
    VirtualStick* m_Stick = nullptr;
    UiElement* m_Ring = nullptr;
    UiElement* m_Knob = nullptr;
};

void ExpectAt(UiElement* element, float x, float y, const char* what)
{
    const te::Vector3 p = element->GetLocalPosition();
    EXPECT_NEAR(p.x, x, 1e-3f) << what;
    EXPECT_NEAR(p.y, y, 1e-3f) << what;
    EXPECT_NEAR(p.z, 0.0f, 1e-3f) << what;
}

TEST_F(TouchPadTest, APadReportsTheFingerInItsOwnSpaceWithOrWithoutRecentring)
{
    struct Case
    {
        bool recentre;
        Lines events;
    } cases[] = {
        {false, {"began (30.0, 20.0)", "moved (40.0, 20.0)", "moved (40.0, 20.0)", "ended (50.0, 20.0)"}},
        {true, {"began (30.0, 20.0)", "moved (10.0, 0.0)", "moved (10.0, 0.0)", "ended (20.0, 0.0)"}},
    };
    RunFrame(); // the stick takes its ring's home
    for (const Case& c : cases)
    {
        m_Pad->recentre = c.recentre;
        Send(0, Game::kTouchBegan, 130.0f, 70.0f);
        if (c.recentre)
            ExpectAt(m_Ring, 30.0f, 20.0f, "the ring moves under the finger");
        Send(0, Game::kTouchMoved, 140.0f, 70.0f);
        Send(0, Game::kTouchStationary, 140.0f, 70.0f);
        Send(0, Game::kTouchEnded, 150.0f, 70.0f);
        // Records after the lift are not the gesture's.
        Send(0, Game::kTouchMoved, 160.0f, 70.0f);
        Send(0, Game::kTouchEnded, 160.0f, 70.0f);
        EXPECT_EQ(Events(), c.events) << c.recentre;
        ExpectAt(m_Ring, 5.0f, 5.0f, "released: the ring is home");
        EXPECT_FLOAT_EQ(m_Stick->offset.get_magnitude(), 0.0f);
    }
}

TEST_F(TouchPadTest, TheKnobEasesTowardsTheOffsetClampedToTheLargestRadius)
{
    RunFrame();
    // An offset of length 200 shows at radius 50 in its direction; frames of 0.02 s at speed 10
    // cover a fifth of the remaining distance each.
    Send(0, Game::kTouchBegan, 100.0f + 120.0f, 50.0f + 160.0f);
    RunFrame();
    ExpectAt(m_Knob, 6.0f, 8.0f, "one frame: a fifth of the way to (30, 40)");
    RunFrame();
    ExpectAt(m_Knob, 10.8f, 14.4f, "two frames");
    // A speed that covers the distance within a frame lands on the target, never beyond.
    m_Stick->speed = 100.0f;
    RunFrame();
    ExpectAt(m_Knob, 30.0f, 40.0f, "t above 1");
    // A small offset shows at the finger's own distance: the ray's depth takes no part.
    Send(0, Game::kTouchMoved, 103.0f, 54.0f);
    RunFrame();
    ExpectAt(m_Knob, 3.0f, 4.0f, "small offset");
    // Released, the knob glides home at the same rate.
    Send(0, Game::kTouchEnded, 103.0f, 54.0f);
    m_Stick->speed = 10.0f;
    RunFrame();
    ExpectAt(m_Knob, 2.4f, 3.2f, "gliding home");
}

TEST_F(TouchPadTest, HidingThePadMidGestureEndsItAndHidesTheStick)
{
    m_Stick->hideWhenIdle = true;
    RunFrame();
    EXPECT_FALSE(m_Ring->IsVisible());
    Send(0, Game::kTouchBegan, 130.0f, 70.0f);
    EXPECT_TRUE(m_Ring->IsVisible());
    Events();
    osk::CallVirtual<&UiElement::SetVisible>(m_Pad, false);
    EXPECT_EQ(Events(), Lines{"ended (0.0, 0.0)"});
    EXPECT_FALSE(m_Knob->IsVisible());
    EXPECT_FALSE(m_Ring->IsVisible());
    EXPECT_FALSE(m_Pad->IsVisible());
    EXPECT_FLOAT_EQ(m_Stick->offset.get_magnitude(), 0.0f);
    EXPECT_FALSE(m_Pad->HitTest(Record(0, Game::kTouchBegan, 130.0f, 70.0f).ray));
    // The lift that follows is not a second end.
    Send(0, Game::kTouchEnded, 130.0f, 70.0f);
    EXPECT_EQ(Events(), Lines{});
    osk::CallVirtual<&UiElement::SetVisible>(m_Pad, true);
    EXPECT_TRUE(m_Knob->IsVisible());
    EXPECT_FALSE(m_Ring->IsVisible());
}

TEST_F(TouchPadTest, ASecondFingerRestartsTheGestureAndTheFirstLiftEndsIt)
{
    m_Pad->recentre = true;
    Send(0, Game::kTouchBegan, 130.0f, 70.0f);
    Send(1, Game::kTouchBegan, 200.0f, 50.0f);
    Send(0, Game::kTouchMoved, 140.0f, 70.0f);
    Send(1, Game::kTouchEnded, 200.0f, 50.0f);
    Send(0, Game::kTouchEnded, 140.0f, 70.0f);
    EXPECT_EQ(Events(), (Lines{"began (30.0, 20.0)", "began (100.0, 0.0)", "moved (-60.0, 20.0)", "ended (0.0, 0.0)"}));
}
} // namespace
