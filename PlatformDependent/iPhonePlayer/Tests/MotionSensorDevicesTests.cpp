#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/CoreMotion/CMMotionManager.h"
#include "PlatformDependent/iPhonePlayer/MotionSensorDevices.h"
#include "Runtime/Input/NativeInputRuntime.h"

namespace
{
class MotionSensorDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Thread::IsMainThread())
            Thread::SetCurrentThreadAsMainThread();
        coremotion::ResetHardware();
    }
    void TearDown() override { coremotion::ResetHardware(); }
    struct Event
    {
        InputEventHeader header;
        std::vector<uint8_t> bytes;
        float F(size_t offset) const
        {
            float v;
            std::memcpy(&v, bytes.data() + offset, 4);
            return v;
        }
        uint32_t U(size_t offset) const
        {
            uint32_t v;
            std::memcpy(&v, bytes.data() + offset, 4);
            return v;
        }
    };
    std::vector<Event> Drain()
    {
        std::vector<uint8_t> buffer;
        m_Runtime.TakeEvents(buffer);
        std::vector<Event> events;
        for (size_t offset = 0; offset + sizeof(InputEventHeader) <= buffer.size();)
        {
            Event e;
            std::memcpy(&e.header, buffer.data() + offset, sizeof(e.header));
            e.bytes.assign(buffer.begin() + offset, buffer.begin() + offset + e.header.sizeInBytes);
            events.push_back(e);
            offset = (offset + e.header.sizeInBytes + 3) & ~size_t(3);
        }
        return events;
    }
    NativeInputRuntime m_Runtime;
    CMMotionManager m_Manager;
};
} // namespace

TEST_F(MotionSensorDeviceTest, CommandsSwitchUpdatesAndSetTheSamplingFrequency)
{
    MotionSensorDevice accelerometer(MotionSensorDevice::kAccelerometer, m_Manager, m_Runtime);
    const uint32_t id = accelerometer.GetDeviceId();
    ASSERT_NE(0u, id);
    uint8_t enabled = 7;
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(id, kCommandQueryEnabled, &enabled, 1));
    EXPECT_EQ(0, enabled);
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(id, kCommandEnable, nullptr, 0));
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(id, kCommandQueryEnabled, &enabled, 1));
    EXPECT_EQ(1, enabled);

    float frequency = 50.0f;
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(id, kCommandSetSampling, &frequency, 4));
    EXPECT_DOUBLE_EQ(1.0 / 50.0, m_Manager.accelerometerUpdateInterval());
    float read = 0.0f;
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(id, kCommandQuerySampling, &read, 4));
    EXPECT_FLOAT_EQ(50.0f, read);

    struct Refused
    {
        uint32_t command;
        float value;
        uint32_t size;
    };
    const Refused refused[] = {
        {kCommandSetSampling, 0.0f, 4},           {kCommandSetSampling, -5.0f, 4},  {kCommandSetSampling, NAN, 4},
        {kCommandSetSampling, 30.0f, 8},          {kCommandQuerySampling, 0.0f, 2}, {kCommandQueryEnabled, 0.0f, 4},
        {MakeFourCC('N', 'O', 'P', 'E'), 0.0f, 4}};
    for (const Refused& r : refused)
    {
        float buffer[2] = {r.value, 0.0f};
        EXPECT_EQ(-1, m_Runtime.SendDeviceCommand(id, r.command, buffer, r.size)) << r.command;
    }
    EXPECT_DOUBLE_EQ(1.0 / 50.0, m_Manager.accelerometerUpdateInterval());
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(id, kCommandDisable, nullptr, 0));
    EXPECT_FALSE(m_Manager.isAccelerometerActive());
}

TEST_F(MotionSensorDeviceTest, ReadingsAreQueuedOncePerSampleWhileUpdatesRun)
{
    MotionSensorDevice accelerometer(MotionSensorDevice::kAccelerometer, m_Manager, m_Runtime);
    CMAccelerometerData data;
    data.acceleration = {0.5, -1.0, 0.25};
    data.timestamp = 3.0;
    coremotion::SetAccelerometerReading(data);
    accelerometer.Update();
    EXPECT_TRUE(Drain().empty()); // updates are off

    m_Manager.startAccelerometerUpdates();
    accelerometer.Update();
    accelerometer.Update(); // same sample
    auto events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(36u, events[0].header.sizeInBytes);
    EXPECT_EQ(kFormatAccelerometer, events[0].U(20));
    EXPECT_FLOAT_EQ(0.5f, events[0].F(24));
    EXPECT_FLOAT_EQ(-1.0f, events[0].F(28));
    EXPECT_FLOAT_EQ(0.25f, events[0].F(32));
    EXPECT_EQ(3.0, events[0].header.time);
}

TEST_F(MotionSensorDeviceTest, DeviceMotionQueuesLinearAccelerationAttitudeAndGravityInThatOrder)
{
    {
        MotionSensorDevice motion(MotionSensorDevice::kMotion, m_Manager, m_Runtime);
        m_Manager.startDeviceMotionUpdates();
        CMDeviceMotion reading;
        reading.userAcceleration = {1, 2, 3};
        reading.attitudeQuaternion = {0.1, 0.2, 0.3, 0.9};
        reading.gravity = {0, -1, 0};
        coremotion::SetDeviceMotionReading(reading);
        motion.Update();
        const auto events = Drain();
        ASSERT_EQ(3u, events.size());
        EXPECT_EQ(kFormatLinearAcceleration, events[0].U(20));
        EXPECT_EQ(motion.GetMotionDeviceId(2), events[0].header.deviceId);
        EXPECT_FLOAT_EQ(3.0f, events[0].F(32));
        EXPECT_EQ(kFormatAttitude, events[1].U(20));
        EXPECT_EQ(40u, events[1].header.sizeInBytes);
        EXPECT_FLOAT_EQ(0.9f, events[1].F(36));
        EXPECT_EQ(kFormatGravity, events[2].U(20));
        EXPECT_FLOAT_EQ(-1.0f, events[2].F(28));
        EXPECT_EQ(events[0].header.time, events[2].header.time);
    }
    // Going away removes all three devices and stops the updates.
    const auto events = Drain();
    ASSERT_EQ(3u, events.size());
    for (const auto& e : events)
        EXPECT_EQ(kInputEventDeviceRemoved, e.header.type);
    EXPECT_FALSE(m_Manager.isDeviceMotionActive());
}
