/*
 * Checks the functions through which the shell hands input to the engine: keys, joystick axes and
 * names, acceleration samples, motion values and URLs. Most of that state is process-wide, so the
 * tests reset it or compare with the value it had before. Key, joystick and text field tests need
 * an input manager and use the engine fixture; the others call the functions directly. Time comes
 * from the timestamps passed in, so the expected differences are worked out from the arguments.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/AccelerationEvents.h"
#include "PlatformDependent/iPhonePlayer/MotionSensorSnapshot.h"
#include "PlatformDependent/iPhonePlayer/PlatformInputGlue.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputPlayerLoop.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Copies by size and not up to the first zero byte, so a comparison sees the whole text.
std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

class PlatformInputGlueTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        InstallInputManager();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        // The query is a process-wide function pointer; left set, it would give later tests these
        // controller names.
        SetControllerNamesQuery(nullptr);
        PlayerEngineTest::TearDown();
    }
    // Usable only after SetUp has installed the input manager, as the pointer is dereferenced
    // without a check.
    InputManager& Input() { return *GetInputManagerPtr(); }
};

int Occurrences(const std::string& text, const std::string& fragment)
{
    int count = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

std::vector<std::string> TwoControllers()
{
    // The bytes C3 A9 are one accented letter in UTF-8, which shows that names pass through byte
    // for byte.
    return {"Pad One", "Pad \xC3\xA9"};
}
} // namespace

TEST_F(PlatformInputGlueTest, KeyEventsSetTheKeyQueueAGUIEventAndTypeText)
{
    struct Case
    {
        int code;
        bool down;
        int type;
        uint16_t character;
        const char* typed;
    };
    // Codes 282 and 330 carry no character and type nothing. A release still carries its character
    // in the GUI event but adds no text, as the rows for 97 and 127 show.
    const Case cases[] = {
        {97, true, GUIInputEvent::kKeyDown, 'a', "a"}, {13, true, GUIInputEvent::kKeyDown, 13, "\r"},
        {282, true, GUIInputEvent::kKeyDown, 0, ""},   {97, false, GUIInputEvent::kKeyUp, 'a', ""},
        {65, true, GUIInputEvent::kKeyDown, 65, "A"},  {8, true, GUIInputEvent::kKeyDown, 8, "\b"},
        {330, true, GUIInputEvent::kKeyDown, 0, ""},   {127, false, GUIInputEvent::kKeyUp, 127, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A release is only seen for a key that is held, so the key is pressed first. Ending the
        // frame then clears that press and any typed text, leaving just what SendKeyEvent does.
        if (!c.down)
            Input().SetKeyState(c.code, true);
        Input().InputEndFrame();
        GetGUIEventManager().Clear();
        SendKeyEvent(c.code, c.down);
        EXPECT_EQ(c.down, Input().GetKey(c.code));
        EXPECT_EQ(c.down, Input().GetKeyDown(c.code));
        EXPECT_EQ(!c.down, Input().GetKeyUp(c.code));
        ASSERT_EQ(1u, GetGUIEventManager().GetEventCount());
        const GUIInputEvent& event = GetGUIEventManager().GetEvent(0);
        EXPECT_EQ(c.type, event.type);
        EXPECT_EQ(c.code, event.keyCode);
        EXPECT_EQ(c.character, event.character);
        EXPECT_EQ(c.typed, Str(Input().GetInputString()));
    }
}

TEST_F(PlatformInputGlueTest, KeyCodesOutsideTheTableAreRefused)
{
    for (int code : {-1, 670, 70000})
    {
        // A capture per code, so each refused code has to log its own message.
        LogCapture capture;
        SendKeyEvent(code, true);
        EXPECT_TRUE(capture.Contains("out of range")) << capture.Text();
        EXPECT_EQ(0u, GetGUIEventManager().GetEventCount());
        EXPECT_TRUE(Input().GetInputString().empty());
    }
}

TEST_F(PlatformInputGlueTest, JoystickAxesReachTheInputManager)
{
    ForwardJoystickAxis(2, 1, -0.6f);
    ForwardJoystickAxis(17, 1, 0.9f); // no such joystick
    EXPECT_EQ(-0.6f, Input().GetJoystickAxis(2, 1));
    Input().Process();
    // Joystick 0 was never written. After Process it reads -0.6, taken over from joystick 2, and
    // shows no trace of the refused 0.9.
    EXPECT_EQ(-0.6f, Input().GetJoystickAxis(0, 1));
}

TEST_F(PlatformInputGlueTest, JoystickNamesComeFromTheShellsQuery)
{
    // Starts with an entry to show that a refresh replaces the list: without a query the result is
    // empty, not the old names.
    std::vector<core::string> names{core::string("stale")};
    RefreshJoystickNames(names);
    EXPECT_TRUE(names.empty());
    SetControllerNamesQuery(&TwoControllers);
    RefreshJoystickNames(names);
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("Pad One", Str(names[0]));
    EXPECT_EQ("Pad \xC3\xA9", Str(names[1]));
}

TEST(AccelerationEventsTest, SamplesOfAFrameCarryTheTimeSinceThePreviousOne)
{
    AccelerationEventList list;
    // The last two arguments are the timestamp in seconds and the frame number. Samples with the
    // same frame number collect in one list.
    list.Add(0.1f, 0.2f, 0.3f, 10.0, 5);
    list.Add(0.4f, 0.5f, 0.6f, 10.25, 5);
    ASSERT_EQ(2u, list.GetCount());
    AccelerationEvent event;
    ASSERT_TRUE(list.Get(0, event));
    EXPECT_EQ(0.0f, event.deltaTime) << "the first sample ever";
    ASSERT_TRUE(list.Get(1, event));
    EXPECT_FLOAT_EQ(0.25f, event.deltaTime);
    EXPECT_EQ(0.4f, event.x);
    EXPECT_FALSE(list.Get(2, event));

    // A new frame starts a new list, timed from the last sample of the previous one.
    list.Add(0.7f, 0.8f, 0.9f, 10.5, 6);
    ASSERT_EQ(1u, list.GetCount());
    ASSERT_TRUE(list.Get(0, event));
    EXPECT_FLOAT_EQ(0.25f, event.deltaTime);

    // A reset keeps the timestamp.
    list.Clear();
    float x, y, z;
    list.GetLastSample(x, y, z);
    EXPECT_EQ(0.0f, x);
    list.Add(1, 1, 1, 11.0, 6);
    ASSERT_TRUE(list.Get(0, event));
    // 11.0 - 10.5 = 0.5: Clear removed the samples and zeroed the last values but left the time of
    // the last sample.
    EXPECT_FLOAT_EQ(0.5f, event.deltaTime);
}

TEST(AccelerationEventsTest, SamplesPastTheFrameLimitAreDroppedButStillTimeTheNext)
{
    AccelerationEventList list;
    for (size_t i = 0; i < kMaxAccelerationEventsPerFrame; ++i)
        list.Add(0, 0, 0, 1.0 + 0.01 * static_cast<double>(i), 3);
    list.Add(9, 9, 9, 5.0, 3); // the 121st
    EXPECT_EQ(kMaxAccelerationEventsPerFrame, list.GetCount());
    float x, y, z;
    list.GetLastSample(x, y, z);
    EXPECT_EQ(9.0f, x);
    list.Add(1, 1, 1, 5.5, 4);
    AccelerationEvent event;
    ASSERT_TRUE(list.Get(0, event));
    // 5.5 - 5.0 = 0.5, so the dropped sample supplied the time. Measured from the last stored one,
    // at 1.0 + 0.01 * 119 = 2.19, it would be 3.31.
    EXPECT_FLOAT_EQ(0.5f, event.deltaTime);
}

// Here the list is the process-wide one and no frame number is passed; finishing a touch frame is
// what makes the next sample start a new list.
TEST(AccelerationEventsTest, TheProcessListFollowsTheTouchFramesAndTheirReset)
{
    ResetTouchInput();
    AddAccelerationEvent(0.1f, 0, 0, 20.0);
    AddAccelerationEvent(0.2f, 0, 0, 20.1);
    EXPECT_EQ(2u, GetAccelerationEvents().GetCount());
    FinishTouchFrame();
    AddAccelerationEvent(0.3f, 0, 0, 20.2);
    ASSERT_EQ(1u, GetAccelerationEvents().GetCount()) << "a new touch frame starts a new list";
    AccelerationEvent event;
    ASSERT_TRUE(GetAccelerationEvents().Get(0, event));
    // Near and not equal, because 20.1 and 20.2 have no exact binary form and their difference is
    // slightly off 0.1.
    EXPECT_NEAR(0.1f, event.deltaTime, 1e-5f);
    ResetTouchInput();
    EXPECT_EQ(0u, GetAccelerationEvents().GetCount());
    AddAccelerationEvent(0.4f, 0, 0, 20.5);
    ASSERT_TRUE(GetAccelerationEvents().Get(0, event));
    EXPECT_NEAR(0.3f, event.deltaTime, 1e-5f) << "the reset keeps the last timestamp";
    ShutdownPlatformInput();
    EXPECT_EQ(0u, GetAccelerationEvents().GetCount());
    ResetTouchInput();
}

TEST(MotionSensorSnapshotTest, TheShellsValuesAreKept)
{
    SetGyroRotationRate(1, 2, 3);
    SetMotionRotationRate(4, 5, 6);
    SetUserAcceleration(7, 8, 9);
    SetGravity(0, -1, 0);
    SetAttitude(0.5f, 0.5f, 0.5f, 0.5f);
    const MotionSensorSnapshot& snapshot = GetMotionSensorSnapshot();
    EXPECT_EQ(Vector3f(1, 2, 3), snapshot.gyroRotationRate);
    EXPECT_EQ(Vector3f(4, 5, 6), snapshot.motionRotationRate);
    EXPECT_EQ(Vector3f(7, 8, 9), snapshot.userAcceleration);
    EXPECT_EQ(Vector3f(0, -1, 0), snapshot.gravity);
    EXPECT_EQ(0.5f, snapshot.attitude.w);
}

TEST(OpenURLTest, OnlyTextsThatMakeAURLAreHandedOn)
{
    // The application's list of opened URLs may already hold entries, so the test checks for
    // growth by one.
    const size_t before = UIApplication::sharedApplication()->openedURLs().size();
    OpenURL("https://example.com/a?b=c");
    {
        LogCapture capture;
        OpenURL("");
        OpenURL("https://example.com/with space");
        OpenURL("https://example.com/\n");
        OpenURL(nullptr);
        // Four texts are refused but only three of the messages contain this phrase. The empty
        // text, the space, the line break and the null pointer all leave the opened list
        // unchanged.
        EXPECT_EQ(3, Occurrences(capture.Text(), "nothing was opened")) << capture.Text();
        EXPECT_TRUE(capture.Contains("no text")) << capture.Text();
    }
    const std::vector<std::string> opened = UIApplication::sharedApplication()->openedURLs();
    ASSERT_EQ(before + 1, opened.size());
    EXPECT_EQ("https://example.com/a?b=c", opened.back());
}

TEST_F(PlatformInputGlueTest, ATextFieldTakingFocusDropsHeldInputOnce)
{
    Input().SetKeyState(32, true);
    // Must run before the focus changes: it notes whether a text field had focus, and
    // ResetInputAxisSystem drops held input only if focus was gained since then.
    CheckTextFieldInputSystem();
    Input().SetTextFieldInput(true);
    ResetInputAxisSystem();
    EXPECT_FALSE(Input().GetKey(32)) << "focus taken this frame";

    Input().SetKeyState(32, true);
    // This time focus is already held when it is noted, so the reset finds no change and the key
    // stays down.
    CheckTextFieldInputSystem();
    ResetInputAxisSystem();
    EXPECT_TRUE(Input().GetKey(32)) << "focus held since an earlier frame";

    // Ending the frame clears the pressed-this-frame state but not the held state.
    InputEndFrameSystem();
    EXPECT_FALSE(Input().GetKeyDown(32));
    EXPECT_TRUE(Input().GetKey(32));
}
