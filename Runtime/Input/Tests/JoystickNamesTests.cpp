// Joystick names registered outside the input manager: indices after the connected controllers,
// whose names are read again at most once a second.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Input/JoystickNames.h"

namespace
{
// Time that the tests set by hand, so crossing the one-second limit needs no waiting.
double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}
int s_ControllerCount = 0;
int s_Refreshes = 0;
void RefreshControllers(std::vector<core::string>& names)
{
    // Counts the calls, so a test can tell a fresh read from a reused controller count.
    ++s_Refreshes;
    names.clear();
    for (int i = 0; i < s_ControllerCount; ++i)
        names.push_back(core::string("Controller"));
}

class JoystickNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The names are static state that outlives a test, so they are cleared both before and
        // after each one.
        JoystickNames::Clear();
        JoystickNames::SetClock(&TestClock);
        JoystickNames::SetRefreshFunction(&RefreshControllers);
        s_Now = 10.0;
        s_ControllerCount = 3;
        s_Refreshes = 0;
    }
    void TearDown() override
    {
        JoystickNames::Clear();
        // Takes out the hooks, so later tests in the same program do not run on this file's clock
        // and controller count.
        JoystickNames::SetClock(nullptr);
        JoystickNames::SetRefreshFunction(nullptr);
    }
};
} // namespace

TEST_F(JoystickNamesTest, CustomNamesCountAfterTheControllers)
{
    EXPECT_EQ(JoystickNames::IndexOf(nullptr, true), -1);
    EXPECT_EQ(JoystickNames::IndexOf("Headset", false), -1) << "absent and not to be added";
    EXPECT_EQ(s_Refreshes, 0) << "nothing is read for a name that is not there";
    // The index is the controller count plus the position among the custom names: 3 + 0 here and 3
    // + 1 = 4 for "Wand".
    EXPECT_EQ(JoystickNames::IndexOf("Headset", true), 3) << "after three controllers";
    EXPECT_EQ(JoystickNames::GetValue("Headset"), 1) << "added with value 1";
    EXPECT_EQ(JoystickNames::IndexOf("Wand", true), 4);
    EXPECT_EQ(JoystickNames::IndexOf("Headset", false), 3);
    JoystickNames::SetValue("Wand", 7);
    EXPECT_EQ(JoystickNames::GetValue("Wand"), 7);
    EXPECT_EQ(JoystickNames::GetValue("Headset"), 1);
}

TEST_F(JoystickNamesTest, ControllerNamesAreReadAtMostOnceASecond)
{
    struct Step
    {
        double now;
        int controllers;
        int index;
        int refreshes;
    };
    // At 11.01 more than a second has passed since the read at 10.0, so the count drops from 3 to
    // 1 and "Headset" moves to index 1. An index is therefore not stable and should be looked up
    // again when needed.
    const Step steps[] = {
        {10.0, 3, 3, 1},  {10.5, 1, 3, 1}, // within the second: the old count stands
        {11.0, 1, 3, 1},                   // exactly one second is not more than one
        {11.01, 1, 1, 2}, {13.0, 0, 0, 3},
    };
    for (const Step& step : steps)
    {
        s_Now = step.now;
        s_ControllerCount = step.controllers;
        EXPECT_EQ(JoystickNames::IndexOf("Headset", true), step.index) << "at " << step.now;
        EXPECT_EQ(s_Refreshes, step.refreshes) << "at " << step.now;
    }
}
