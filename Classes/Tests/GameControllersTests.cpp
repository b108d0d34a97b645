/*
 * Feeds simulated controllers through PollGameControllers and checks the axis values and key
 * events that reach a recording input engine. A test connects controllers, sets their elements or
 * motion, polls, and then reads the recorder; the order of connection gives the joystick number,
 * starting at 1. Key events mark changes between polls, so the number of polls matters as much as
 * the values set. Time comes from a clock the tests move by hand, which makes rates derived from
 * gravity exact. The last test checks FromToRotation by itself, without controllers or fixture.
 */
#include <gtest/gtest.h>
#include "Runtime/Math/Quaternion.h"
#include <cmath>
#include "Classes/Devices/GameControllers.h"
#include "Classes/Devices/ShellInputClock.h"
#include "InputEngineRecorder.h"
#include "Platform/GameController/GCController.h"

namespace
{
// Time in seconds as the polling code sees it. It stands still unless a test moves it, so two
// polls in a row can have no time between them.
double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}

// The connected controllers, the framework flag, the polling state and the clock are shared by the
// whole process, so they are reset before and after each test.
class GameControllersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gamecontroller::DisconnectAll();
        gamecontroller::SetFrameworkPresent(true);
        ResetGameControllerState();
        g_Now = 1000.0;
        // The earlier clock is kept so that TearDown can put it back; otherwise later tests in the
        // process would go on reading g_Now.
        m_PreviousClock = SetShellInputClock(&TestClock);
    }
    void TearDown() override
    {
        SetShellInputClock(m_PreviousClock);
        gamecontroller::DisconnectAll();
        gamecontroller::SetFrameworkPresent(true);
        ResetGameControllerState();
    }

    // Each joystick owns 20 consecutive key codes from 350 on, with joysticks counted from 1.
    // Button 14 of joystick 1 is 364, and button 9 of joystick 2 is 350 + 20 + 9 = 379. Buttons
    // must stay within 0 to 19, as 20 would land on the next joystick's first key.
    static int ButtonKey(int joystick, int button) { return 350 + 20 * (joystick - 1) + button; }
    static std::string Down(int joystick, int button)
    {
        return "key " + std::to_string(ButtonKey(joystick, button)) + " down";
    }
    static std::string Up(int joystick, int button)
    {
        return "key " + std::to_string(ButtonKey(joystick, button)) + " up";
    }

    // Axis reads as NaN for an axis that was not reported, which the tests use to tell silence
    // from a reported 0.
    InputEngineRecorder m_Recorder;
    ShellInputClockFunction m_PreviousClock = nullptr;
};
} // namespace

TEST_F(GameControllersTest, ExtendedGamepadElementsGoToTheirAxesAndButtons)
{
    GCController* pad = gamecontroller::ConnectController("Pad", kGCProfileExtended);
    GCExtendedGamepad& e = *pad->extendedGamepad();
    struct Case
    {
        GCControllerButtonInput* button;
        int number;
    };
    // Numbers 0 to 3 belong to the stick axes, so buttons start at 4. The last four elements are
    // looked up by key and may be missing, hence the null check in the loop.
    const Case cases[] = {
        {&e.dpad.up, 4},
        {&e.dpad.right, 5},
        {&e.dpad.down, 6},
        {&e.dpad.left, 7},
        {&e.leftShoulder, 8},
        {&e.rightShoulder, 9},
        {&e.leftTrigger, 10},
        {&e.rightTrigger, 11},
        {&e.buttonY, 12},
        {&e.buttonB, 13},
        {&e.buttonA, 14},
        {&e.buttonX, 15},
        {e.valueForKey("leftThumbstickButton"), 16},
        {e.valueForKey("rightThumbstickButton"), 17},
        {e.valueForKey("buttonMenu"), 18},
        {e.valueForKey("buttonOptions"), 19},
    };
    // One button at a time is pressed and released, and the complete list of key events is
    // compared, so an element wired to a second number would also fail. The pressure goes to the
    // axis with the button's number, while the key only goes down or up.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        ASSERT_NE(nullptr, c.button);
        c.button->setValue(0.75f);
        m_Recorder.calls.clear();
        PollGameControllers();
        EXPECT_EQ(std::vector<std::string>{Down(1, c.number)}, m_Recorder.Matching("key"));
        EXPECT_FLOAT_EQ(0.75f, m_Recorder.Axis(1, c.number));
        c.button->setValue(0.0f);
        m_Recorder.calls.clear();
        PollGameControllers();
        EXPECT_EQ(std::vector<std::string>{Up(1, c.number)}, m_Recorder.Matching("key"));
        EXPECT_FLOAT_EQ(0.0f, m_Recorder.Axis(1, c.number));
    }

    // Sticks: y axes are turned so that up is negative.
    e.leftThumbstick.xAxis.setValue(0.5f);
    e.leftThumbstick.yAxis.setValue(0.25f);
    e.rightThumbstick.xAxis.setValue(-0.5f);
    e.rightThumbstick.yAxis.setValue(-1.0f);
    PollGameControllers();
    EXPECT_FLOAT_EQ(0.5f, m_Recorder.Axis(1, 0));
    EXPECT_FLOAT_EQ(-0.25f, m_Recorder.Axis(1, 1));
    EXPECT_FLOAT_EQ(-0.5f, m_Recorder.Axis(1, 2));
    EXPECT_FLOAT_EQ(1.0f, m_Recorder.Axis(1, 3));
}

TEST_F(GameControllersTest, BasicGamepadUsesTheDpadAsItsAxes)
{
    // This pad takes joystick 1, so the basic one is tested as joystick 2 and a mix-up of the two
    // would show.
    gamecontroller::ConnectController("Pad", kGCProfileExtended);
    GCController* basic = gamecontroller::ConnectController("Remote", kGCProfileBasic);
    basic->gamepad()->dpad.xAxis.setValue(-1.0f);
    basic->gamepad()->dpad.yAxis.setValue(1.0f);
    basic->gamepad()->buttonA.setValue(1.0f);
    basic->gamepad()->rightShoulder.setValue(1.0f);
    PollGameControllers();
    EXPECT_FLOAT_EQ(-1.0f, m_Recorder.Axis(2, 0));
    EXPECT_FLOAT_EQ(-1.0f, m_Recorder.Axis(2, 1));
    // The comparison depends on order: A (14) is reported before the right shoulder (9), although
    // its number is higher. Reordering the basic profile's buttons in the poll breaks this line.
    EXPECT_EQ((std::vector<std::string>{Down(2, 14), Down(2, 9)}), m_Recorder.Matching("key"));
    // Buttons the basic profile lacks are not reported.
    EXPECT_TRUE(std::isnan(m_Recorder.Axis(2, 10)));
    EXPECT_TRUE(std::isnan(m_Recorder.Axis(2, 16)));
}

TEST_F(GameControllersTest, AHeldButtonIsOnePressUntilReleased)
{
    GCController* pad = gamecontroller::ConnectController("Pad", kGCProfileExtended);
    pad->extendedGamepad()->buttonA.setValue(1.0f);
    for (int poll = 0; poll < 5; ++poll)
        PollGameControllers();
    EXPECT_EQ(std::vector<std::string>{Down(1, 14)}, m_Recorder.Matching("key"));
    pad->extendedGamepad()->buttonA.setValue(0.0f);
    // The first of these polls sees the release; the second must add nothing.
    PollGameControllers();
    PollGameControllers();
    EXPECT_EQ((std::vector<std::string>{Down(1, 14), Up(1, 14)}), m_Recorder.Matching("key"));
}

TEST_F(GameControllersTest, PauseButtonPressesButtonNineteenForOnePoll)
{
    GCController* pad = gamecontroller::ConnectController("Pad", kGCProfileBasic);
    PollGameControllers(); // installs the pause handler
    ASSERT_TRUE(pad->controllerPausedHandler());

    struct Case
    {
        int presses;
        std::vector<std::string> keys;
    };
    // Each press flips the pending state, so only an odd number of presses since the last poll
    // counts: one and three give a press, two give none.
    const Case cases[] = {
        {1, {Down(1, 19)}},
        {2, {}}, // a double tap between two polls cancels out
        {3, {Down(1, 19)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.presses);
        m_Recorder.calls.clear();
        for (int i = 0; i < c.presses; ++i)
            pad->pressPause();
        PollGameControllers();
        EXPECT_EQ(c.keys, m_Recorder.Matching("key"));
        m_Recorder.calls.clear();
        // No press happens before this poll, so the button goes up by itself: the pause button
        // signals presses but no release. After a double tap there was no key down, and so no key
        // up either.
        PollGameControllers();
        const std::vector<std::string> released =
            c.keys.empty() ? std::vector<std::string>{} : std::vector<std::string>{Up(1, 19)};
        EXPECT_EQ(released, m_Recorder.Matching("key"));
    }
}

TEST_F(GameControllersTest, AFifthControllerHasNoPauseButton)
{
    std::vector<GCController*> pads;
    for (int i = 0; i < 5; ++i)
        pads.push_back(gamecontroller::ConnectController("Pad", kGCProfileBasic));
    // The first poll gives the controllers their pause handlers, so it has to come before the
    // presses.
    PollGameControllers();
    // The fifth controller is pressed first, then the fourth. A single event for joystick 4 shows
    // that the fifth's press was neither reported nor credited to another joystick.
    pads[4]->pressPause();
    pads[3]->pressPause();
    m_Recorder.calls.clear();
    PollGameControllers();
    EXPECT_EQ(std::vector<std::string>{Down(4, 19)}, m_Recorder.Matching("key"));
}

TEST_F(GameControllersTest, DescriptionsNameProfileConnectionAndVendor)
{
    gamecontroller::ConnectController("Acme Pad", kGCProfileExtended, /*attached*/ true);
    gamecontroller::ConnectController("Wave", kGCProfileBasic, false);
    // Profile and attachment equal those of the first controller, yet the connection reads as
    // unknown, so the attached flag alone does not decide it.
    gamecontroller::ConnectController("Forwarded Remote", kGCProfileExtended, true);
    InitControllerSupport();
    EXPECT_EQ(
        (std::vector<std::string>{"[extended,wired] joystick 1 by Acme Pad", "[basic,wireless] joystick 2 by Wave",
                                  "[extended,unknown] joystick 3 by Forwarded Remote"}),
        QueryControllerDescriptions());
    EXPECT_EQ("unknown", DescribeController(nullptr, 0));
}

TEST_F(GameControllersTest, WithoutTheFrameworkNothingIsReported)
{
    // The controller still connects and holds a pressed button, but polling must leave it alone:
    // no calls, no descriptions and no pause handler installed.
    gamecontroller::SetFrameworkPresent(false);
    GCController* pad = gamecontroller::ConnectController("Pad", kGCProfileExtended);
    pad->extendedGamepad()->buttonA.setValue(1.0f);
    PollGameControllers();
    EXPECT_TRUE(m_Recorder.calls.empty());
    EXPECT_TRUE(std::isnan(m_Recorder.Axis(1, 14)));
    EXPECT_TRUE(QueryControllerDescriptions().empty());
    EXPECT_FALSE(pad->controllerPausedHandler());
}

TEST_F(GameControllersTest, MotionWithAttitudeIsPassedThrough)
{
    GCController* pad = gamecontroller::ConnectController("Pad", kGCProfileExtended, false, /*motion*/ true);
    GCMotion& m = *pad->motion();
    m.hasAttitudeAndRotationRate = true;
    m.gravity = {0.0, -1.0, 0.0};
    m.userAcceleration = {0.1, 0.2, 0.3};
    m.rotationRate = {1.0, 2.0, 3.0};
    m.attitude = {0.0, 0.0, 0.6, 0.8};
    PollGameControllers();
    // Motion takes 13 axes: gravity on 15 to 17, user acceleration on 18 to 20, rotation rate on
    // 21 to 23 and attitude on 24 to 27. Axes 15 to 19 also carry button values, so on a
    // controller with motion the motion values must be the ones that remain after a poll.
    const float expected[] = {0.0f, -1.0f, 0.0f, 0.1f, 0.2f, 0.3f, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.6f, 0.8f};
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(expected[i], m_Recorder.Axis(1, 15 + i)) << "axis " << 15 + i;
}

// With gravity alone, the attitude is the rotation that takes gravity to straight down, and the
// rate is the change of that attitude over the time between polls.
TEST_F(GameControllersTest, RateDerivedFromGravityIsZeroWithoutTimeAndFollowsTheTurn)
{
    GCController* pad = gamecontroller::ConnectController("Pad", kGCProfileBasic, false, /*motion*/ true);
    GCMotion& m = *pad->motion();
    m.gravity = {0.0, 0.0, -1.0};
    PollGameControllers();
    // The first sample has nothing to compare with.
    for (int axis = 21; axis <= 23; ++axis)
        EXPECT_FLOAT_EQ(0.0f, m_Recorder.Axis(1, axis));
    // Gravity already points straight down, so the attitude is the identity, whose real part on
    // axis 27 is 1.
    EXPECT_FLOAT_EQ(1.0f, m_Recorder.Axis(1, 27));

    // Turned a little about x, with no time passed: no division by zero, the rate stays 0.
    const double angle = 0.1;
    m.gravity = {0.0, std::sin(angle), -std::cos(angle)};
    // The rate stays 0, but this sample must still be remembered. If it were dropped, the next
    // poll would compare against the first one and give -0.2 / 0.5 = -0.4 in place of -0.2.
    PollGameControllers();
    for (int axis = 21; axis <= 23; ++axis)
        EXPECT_FLOAT_EQ(0.0f, m_Recorder.Axis(1, axis)) << axis;

    // The same turn again over half a second: the rate has the turn's sign and size.
    m.gravity = {0.0, std::sin(2 * angle), -std::cos(2 * angle)};
    g_Now += 0.5;
    PollGameControllers();
    const float rateX = m_Recorder.Axis(1, 21);
    const float rateY = m_Recorder.Axis(1, 22);
    const float rateZ = m_Recorder.Axis(1, 23);
    EXPECT_NEAR(0.0f, rateX, 1e-4f);
    // The attitude (gravity taken to straight down) turns from -0.1 to -0.2 radians about x: a
    // rate of -0.2 radians a second, the sign of the turn and not its opposite.
    EXPECT_NEAR(-std::sin(angle), m_Recorder.Axis(1, 24), 1e-5);
    EXPECT_NEAR(-angle / 0.5, rateY, 1e-3);
    EXPECT_NEAR(0.0f, rateZ, 1e-4f);
    // Turning back gives the opposite sign.
    m.gravity = {0.0, std::sin(angle), -std::cos(angle)};
    g_Now += 0.5;
    PollGameControllers();
    // The attitude goes from -0.2 back to -0.1 in half a second, which gives +0.2.
    EXPECT_NEAR(-rateY, m_Recorder.Axis(1, 22), 1e-3);
}

TEST(FromToRotation, TurnsTheFirstVectorOntoTheSecond)
{
    struct Case
    {
        float a[3], b[3];
        ControllerQuaternion expected;
        bool anyHalfTurn; // opposite directions: any half turn that takes a onto b
    };
    // Sine and cosine of 45 degrees, about 0.7071: the half angle of a quarter turn.
    const float h = std::sqrt(0.5f);
    // Inputs need not have unit length, as the vector of length 2 shows; only direction counts.
    // For the last case the cross product of (0, 1, 0) and (0, 0, -1) is (-1, 0, 0), hence the
    // negative x.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 0, 0, 1}, false},  // too short: identity
        {{0, 0, -2}, {0, 0, -1}, {0, 0, 0, 1}, false}, // same direction
        {{0, 0, 1}, {0, 0, -1}, {}, true},             // opposite: gravity straight up
        {{1, 0, 0}, {-1, 0, 0}, {}, true},             // opposite along x
        {{1, 0, 0}, {0, 1, 0}, {0, 0, h, h}, false},   // a quarter turn about z
        {{0, 1, 0}, {0, 0, -1}, {-h, 0, 0, h}, false}, // a quarter turn about -x
    };
    for (const Case& c : cases)
    {
        const ControllerQuaternion q = FromToRotation(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]);
        // Opposite vectors leave the axis of the turn open, so no single quaternion can be
        // expected. The test checks the effect on a instead, and the empty expected value is
        // skipped.
        if (c.anyHalfTurn)
        {
            // A half turn has no real part; applying it to a gives b.
            EXPECT_NEAR(0.0f, q.w, 1e-6f);
            const Vector3f turned =
                RotateVectorByQuaternion(Quaternionf(q.x, q.y, q.z, q.w), Vector3f(c.a[0], c.a[1], c.a[2]));
            EXPECT_NEAR(c.b[0], turned.x, 1e-5f);
            EXPECT_NEAR(c.b[1], turned.y, 1e-5f);
            EXPECT_NEAR(c.b[2], turned.z, 1e-5f);
            continue;
        }
        // A quaternion and its negation are the same rotation, but comparing components accepts
        // only the one with the listed signs, here with a positive real part.
        EXPECT_NEAR(c.expected.x, q.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, q.y, 1e-6f);
        EXPECT_NEAR(c.expected.z, q.z, 1e-6f);
        EXPECT_NEAR(c.expected.w, q.w, 1e-6f);
    }
}
