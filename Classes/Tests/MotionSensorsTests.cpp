/*
 * Checks how sensor readings are turned to the content's orientation and when the motion manager
 * runs. StartMotionSensors makes the manager and reads the accelerometer frequency and the gyro
 * flag, so tests set both before it. The poll functions then take the latest readings, rotate them
 * and pass them to the input engine, where a recorder keeps them as text. The simulated hardware,
 * the flag and the manager are process-wide, so the fixture resets them before and after each
 * test.
 */
#include <gtest/gtest.h>
#include "Classes/Devices/MotionSensors.h"
#include "InputEngineRecorder.h"
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class MotionSensorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        coremotion::ResetHardware();
        StopMotionSensors();
        SetGyroWanted(false);
    }
    void TearDown() override
    {
        StopMotionSensors();
        SetGyroWanted(false);
        coremotion::ResetHardware();
        m_Settings.Remove();
    }

    // Must come before StartMotionSensors, which sets the update interval from this value.
    void InstallAccelerometerFrequency(int frequency) { m_Settings.Install().accelerometerFrequency = frequency; }

    // Keeps the calls in order, one string each: "accel 0 1 0 @2.5" is x, y, z and the sample's
    // time.
    InputEngineRecorder m_Recorder;
    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
};
} // namespace

TEST(ContentRotation, VectorsAndAttitudesTurnWithTheContent)
{
    struct Case
    {
        int orientation;
        SensorVector expected;
    };
    // Orientation 2 negates x and y, 3 gives (-y, x) and 4 gives (y, -x), so (1, 2, 3) becomes
    // (-2, 1, 3) in 3. z never changes, and 0 and 5 turn nothing.
    const Case cases[] = {
        {0, {1, 2, 3}}, {1, {1, 2, 3}}, {2, {-1, -2, 3}}, {3, {-2, 1, 3}}, {4, {2, -1, 3}}, {5, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        const SensorVector v = RotateToContent(SensorVector{1, 2, 3}, c.orientation);
        EXPECT_EQ(c.expected.x, v.x);
        EXPECT_EQ(c.expected.y, v.y);
        EXPECT_EQ(c.expected.z, v.z);
    }

    // The attitude is turned by the same half turn or quarter turns about z.
    const float h = 0.70710677f;
    struct AttitudeCase
    {
        int orientation;
        SensorQuaternion expected;
    };
    // Quaternions hold half the angle, so a quarter turn uses the sine and cosine of 45 degrees,
    // both h. Negating all four components gives the same rotation, but the comparison is per
    // component, so the signs listed here are fixed too.
    const AttitudeCase attitudes[] = {
        {1, {0, 0, 0, 1}},
        {2, {0, 0, 1, 0}},
        {3, {0, 0, h, -h}},
        {4, {0, 0, -h, -h}},
    };
    for (const AttitudeCase& c : attitudes)
    {
        SCOPED_TRACE(c.orientation);
        // A default quaternion is no rotation, so the result is the turn itself.
        const SensorQuaternion q = RotateAttitudeToContent(SensorQuaternion{}, c.orientation);
        EXPECT_FLOAT_EQ(c.expected.x, q.x);
        EXPECT_FLOAT_EQ(c.expected.y, q.y);
        EXPECT_FLOAT_EQ(c.expected.z, q.z);
        EXPECT_FLOAT_EQ(c.expected.w, q.w);
    }
    // A general attitude: (1, 0, 0, 0) in orientation 3.
    const SensorQuaternion q = RotateAttitudeToContent(SensorQuaternion{1, 0, 0, 0}, 3);
    // This fixes the order of the product: attitude times turn gives y = -h, while turn times
    // attitude would give +h. The identity cases above can't tell the two apart.
    EXPECT_FLOAT_EQ(-h, q.x);
    EXPECT_FLOAT_EQ(-h, q.y);
    EXPECT_FLOAT_EQ(0.0f, q.z);
    EXPECT_FLOAT_EQ(0.0f, q.w);
}

TEST_F(MotionSensorsTest, AccelerometerSamplesAreRotatedByTheContentOrientation)
{
    InstallAccelerometerFrequency(60);
    StartMotionSensors();
    ASSERT_NE(nullptr, GetMotionManager());
    EXPECT_TRUE(GetMotionManager()->isAccelerometerActive());
    EXPECT_DOUBLE_EQ(1.0 / 60.0, GetMotionManager()->accelerometerUpdateInterval());

    PollAccelerometer(3);
    EXPECT_TRUE(m_Recorder.calls.empty()); // no reading yet

    coremotion::SetAccelerometerReading(CMAccelerometerData{{1.0, 0.0, 0.0}, 2.5});
    PollAccelerometer(3);
    PollAccelerometer(4);
    PollAccelerometer(1);
    // The latest sample goes in every frame, new or not.
    EXPECT_EQ((std::vector<std::string>{"accel 0 1 0 @2.5", "accel 0 -1 0 @2.5", "accel 1 0 0 @2.5"}),
              m_Recorder.calls);
}

TEST_F(MotionSensorsTest, AccelerometerStaysOffAtFrequencyZeroOrWhenMissing)
{
    InstallAccelerometerFrequency(0);
    StartMotionSensors();
    EXPECT_FALSE(GetMotionManager()->isAccelerometerActive());
    StopMotionSensors();

    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
    // The same settings go back with a frequency of 30, so below it is the missing hardware, not
    // the frequency, that keeps the accelerometer off.
    m_Settings.Get()->accelerometerFrequency = 30;
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings.Get()));
    coremotion::SetAccelerometerAvailable(false);
    StartMotionSensors();
    EXPECT_FALSE(GetMotionManager()->isAccelerometerActive());
    // Even with a reading at hand, an accelerometer that was not started sends nothing.
    coremotion::SetAccelerometerReading(CMAccelerometerData{{1.0, 0.0, 0.0}, 1.0});
    PollAccelerometer(1);
    EXPECT_TRUE(m_Recorder.calls.empty());
    StopMotionSensors();
    EXPECT_EQ(nullptr, GetMotionManager());
    EXPECT_EQ(0, coremotion::LiveManagerCount());
}

TEST_F(MotionSensorsTest, GyroAndMotionRunOnlyWhenWantedAndReadZeroOtherwise)
{
    InstallAccelerometerFrequency(60);
    CMDeviceMotion motion;
    motion.attitudeQuaternion = CMQuaternion{0, 0, 0, 1};
    motion.rotationRate = CMRotationRate{1, 2, 3};
    motion.userAcceleration = CMAcceleration{0.5, 0, 0};
    motion.gravity = CMAcceleration{0, -1, 0};
    coremotion::SetDeviceMotionReading(motion);
    coremotion::SetGyroReading(CMGyroData{{4, 5, 6}, 1.0});

    StartMotionSensors();
    // The poll still sends its five events when the gyro is not wanted, with zeros and an attitude
    // of no rotation, so the engine does not keep old values.
    PollGyroAndMotion(1);
    EXPECT_EQ(
        (std::vector<std::string>{"gyro 0 0 0", "unbiased 0 0 0", "user 0 0 0", "gravity 0 0 0", "attitude 0 0 0 1"}),
        m_Recorder.calls);
    EXPECT_FALSE(QueryGyroAvailable() && GetMotionManager()->isGyroActive());
    StopMotionSensors();

    m_Recorder.calls.clear();
    // The flag is set between stop and start because the manager is set up from it on start.
    SetGyroWanted(true);
    StartMotionSensors();
    EXPECT_TRUE(GetMotionManager()->isGyroActive());
    EXPECT_TRUE(GetMotionManager()->isDeviceMotionActive());
    EXPECT_TRUE(QueryGyroAvailable());
    EXPECT_TRUE(TevraIsGyroAvailable()) << "the engine's entry gives the motion manager's answer";
    // Orientation 3 turns each vector to (-y, x, z): the gyro's (4, 5, 6) becomes (-5, 4, 6) and
    // gravity (0, -1, 0) becomes (1, 0, 0).
    PollGyroAndMotion(3);
    EXPECT_EQ((std::vector<std::string>{"gyro -5 4 6", "unbiased -2 1 3", "user 0 0.5 0", "gravity 1 0 0",
                                        "attitude 0 0 0.707107 -0.707107"}),
              m_Recorder.calls);
}

TEST_F(MotionSensorsTest, FlagsAndFixedAnswers)
{
    SetGyroWanted(true);
    ResetInputFlagsAtLaunch();
    EXPECT_FALSE(GetGyroWanted());
    EXPECT_FALSE(QueryGyroAvailable()); // no manager
    EXPECT_FALSE(TevraIsGyroAvailable());
    EXPECT_FALSE(QueryUnsupportedSensor());
    EXPECT_EQ(120, QueryMaxQueuedAccelerations());
}
