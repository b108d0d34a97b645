/*
 * Checks that InstallShellInputGlue connects the shell's entry functions to the engine's key names
 * and acceleration events, and that a key name gives 0 while no sink is set.
 */
#include <gtest/gtest.h>
#include "Classes/InputEngineEntries.h"
#include "Classes/InputEngineGlue.h"
#include "PlatformDependent/iPhonePlayer/AccelerationEvents.h"
#include "PlatformDependent/iPhonePlayer/MotionSensorSnapshot.h"
#include "Runtime/Input/KeyNames.h"

TEST(ShellInputGlue, EntriesReachTheEngineInput)
{
    InputEngineSink* previous = SetInputEngineSink(nullptr);
    EXPECT_EQ(0, TevraKeyCodeForName("left shift")); // nothing installed
    InstallShellInputGlue();
    EXPECT_EQ(StringToKey("left shift"), TevraKeyCodeForName("left shift"));
    EXPECT_NE(0, TevraKeyCodeForName("joystick 1 button 19"));
    EXPECT_EQ(0, TevraKeyCodeForName("no such key"));
    EXPECT_EQ(0, TevraKeyCodeForName(""));

    // The event list is shared, so it is emptied first for the count of 1 to hold, and again
    // afterwards for later tests.
    ClearAccelerationEvents();
    TevraAddAccelerometerSample(0.0f, 1.0f, 0.0f, 5.0);
    ASSERT_EQ(1u, GetAccelerationEvents().GetCount());
    AccelerationEvent sample{};
    ASSERT_TRUE(GetAccelerationEvents().Get(0, sample));
    EXPECT_EQ(1.0f, sample.y);
    ClearAccelerationEvents();
    SetInputEngineSink(previous);
}
