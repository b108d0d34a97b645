/*
 * Runs the device poll in two player states against a recorder: while paused nothing reaches the
 * input engine, and while running the sensor values do.
 */
#include <gtest/gtest.h>
#include "Classes/Devices/MotionSensors.h"
#include "Classes/LibEntryPoint.h"
#include "InputEngineRecorder.h"
#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/Graphics/SplashScreen.h"

TEST(TevraPollDevices, ReadsTheSensorsOnlyWhileThePlayerRuns)
{
    InputEngineRecorder recorder;
    coremotion::ResetHardware();
    SetGyroWanted(false);
    StartMotionSensors();
    ASSERT_TRUE(IsSplashScreenFinished());
    // The player state is process-wide, so it is kept here and put back at the end for later
    // tests.
    const int state = PlayerGetState();

    PlayerSetStateDirect(kPlayerPaused);
    TevraPollDevices();
    EXPECT_TRUE(recorder.calls.empty());

    PlayerSetStateDirect(kPlayerRunning);
    TevraPollDevices();
    // Gyroscope and device motion first (zero: not wanted), then the accelerometer (no reading).
    EXPECT_EQ(
        (std::vector<std::string>{"gyro 0 0 0", "unbiased 0 0 0", "user 0 0 0", "gravity 0 0 0", "attitude 0 0 0 1"}),
        recorder.calls);

    PlayerSetStateDirect(state);
    StopMotionSensors();
}
