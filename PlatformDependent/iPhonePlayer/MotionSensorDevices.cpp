/*
 * Feeds motion sensor readings from a CMMotionManager into the input runtime. One object serves
 * one kind of sensor: the constructor registers its input devices and prepares one reusable state
 * event for each, DeviceCommand starts, stops and tunes the sensor at the runtime's request, and
 * Update polls the manager and queues new readings. The switch helpers pick the manager call for
 * the kind. Nothing is queued until the sensor has been started.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensorDevices.h"
#include <cmath>
#include <cstring>
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Runtime/Input/NativeInputRuntime.h"

// Each format code names the layout of one state event and must agree with the size registered
// with it in the constructor.
const uint32_t kFormatAccelerometer = MakeFourCC('A', 'C', 'C', 'L');
const uint32_t kFormatGyroscope = MakeFourCC('G', 'Y', 'R', 'O');
const uint32_t kFormatGravity = MakeFourCC('G', 'R', 'V', ' ');
const uint32_t kFormatAttitude = MakeFourCC('A', 'T', 'T', 'D');
const uint32_t kFormatLinearAcceleration = MakeFourCC('L', 'A', 'C', 'C');
// Codes that DeviceCommand compares with the command it receives.
const uint32_t kCommandDisable = MakeFourCC('D', 'S', 'B', 'L');
const uint32_t kCommandEnable = MakeFourCC('E', 'N', 'B', 'L');
const uint32_t kCommandQueryEnabled = MakeFourCC('Q', 'E', 'N', 'B');
const uint32_t kCommandQuerySampling = MakeFourCC('S', 'M', 'P', 'L');
const uint32_t kCommandSetSampling = MakeFourCC('S', 'S', 'P', 'L');

namespace
{
InputDeviceDescriptor SensorDescriptor(const char* type)
{
    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "iOS";
    descriptor.type = type;
    return descriptor;
}

// Writes three floats at offsets 24, 28 and 32, behind the event's leading 24 bytes; 24 + 3 * 4
// gives the 36 bytes registered for vector sensors.
void PutVector(InputStateEvent& state, double x, double y, double z)
{
    state.Put<float>(24, static_cast<float>(x));
    state.Put<float>(28, static_cast<float>(y));
    state.Put<float>(32, static_cast<float>(z));
}
} // namespace

// The manager and runtime are held by reference and used again in the destructor, so both must
// outlive this object.
MotionSensorDevice::MotionSensorDevice(Kind kind, CMMotionManager& manager, NativeInputRuntime& runtime)
    : m_Kind(kind), m_Manager(manager), m_Runtime(runtime)
{
    struct Registration
    {
        const char* type;
        uint32_t format;
        size_t size;
    };
    Registration registrations[3] = {};
    int count = 1;
    switch (kind)
    {
        case kAccelerometer: registrations[0] = {"Accelerometer", kFormatAccelerometer, 36}; break;
        case kGyroscope: registrations[0] = {"Gyroscope", kFormatGyroscope, 36}; break;
        // One motion sensor stands behind three input devices. Update addresses them by these
        // positions: 0 gravity, 1 attitude, 2 linear acceleration. The attitude event has 40 bytes
        // because it carries a fourth float.
        case kMotion:
            registrations[0] = {"Gravity", kFormatGravity, 36};
            registrations[1] = {"Attitude", kFormatAttitude, 40};
            registrations[2] = {"LinearAcceleration", kFormatLinearAcceleration, 36};
            count = 3;
            break;
    }
    for (int i = 0; i < count; ++i)
    {
        // The runtime is given this object as the target for the device's commands, which is why
        // the destructor has to remove each device.
        m_Ids[i] = m_Runtime.RegisterInputDeviceFromDescriptor(SensorDescriptor(registrations[i].type), this);
        m_States[i] = InputStateEvent(registrations[i].format, registrations[i].size);
        m_States[i].SetDevice(m_Ids[i]);
    }
}

MotionSensorDevice::~MotionSensorDevice()
{
    const double now = GetInputEventTime();
    // Kinds with a single device leave the other slots unused; an id of 0 marks a slot without a
    // device.
    for (uint32_t id : m_Ids)
        if (id != 0)
            m_Runtime.RemoveInputDevice(id, now);
    Stop();
}

bool MotionSensorDevice::IsActive() const
{
    switch (m_Kind)
    {
        case kAccelerometer: return m_Manager.isAccelerometerActive();
        case kGyroscope: return m_Manager.isGyroActive();
        case kMotion: return m_Manager.isDeviceMotionActive();
    }
    return false;
}

void MotionSensorDevice::Start()
{
    switch (m_Kind)
    {
        case kAccelerometer: m_Manager.startAccelerometerUpdates(); break;
        case kGyroscope: m_Manager.startGyroUpdates(); break;
        case kMotion: m_Manager.startDeviceMotionUpdates(); break;
    }
}

void MotionSensorDevice::Stop()
{
    switch (m_Kind)
    {
        case kAccelerometer: m_Manager.stopAccelerometerUpdates(); break;
        case kGyroscope: m_Manager.stopGyroUpdates(); break;
        case kMotion: m_Manager.stopDeviceMotionUpdates(); break;
    }
}

double MotionSensorDevice::Interval() const
{
    switch (m_Kind)
    {
        case kAccelerometer: return m_Manager.accelerometerUpdateInterval();
        case kGyroscope: return m_Manager.gyroUpdateInterval();
        case kMotion: return m_Manager.deviceMotionUpdateInterval();
    }
    return 0.0;
}

void MotionSensorDevice::SetInterval(double seconds)
{
    switch (m_Kind)
    {
        case kAccelerometer: m_Manager.setAccelerometerUpdateInterval(seconds); break;
        case kGyroscope: m_Manager.setGyroUpdateInterval(seconds); break;
        case kMotion: m_Manager.setDeviceMotionUpdateInterval(seconds); break;
    }
}

// Returns 1 when the command was carried out and -1 when it is unknown, its buffer is missing or
// has the wrong size, or its value is refused. No device id is passed in, so for the motion kind a
// command to one of the three devices acts on the sensor behind them all.
int64_t MotionSensorDevice::DeviceCommand(uint32_t command, void* buffer, uint32_t bufferSize)
{
    if (command == kCommandDisable)
    {
        Stop();
        return 1;
    }
    if (command == kCommandEnable)
    {
        Start();
        return 1;
    }
    if (command == kCommandQueryEnabled && buffer && bufferSize == 1)
    {
        *static_cast<uint8_t*>(buffer) = IsActive() ? 1 : 0;
        return 1;
    }
    if (command == kCommandQuerySampling && buffer && bufferSize == 4)
    {
        const double interval = Interval();
        // The runtime speaks of frequency and the manager of seconds between samples: an interval
        // of 0.02 is reported as 50. An interval of zero or less is reported as 0, which avoids
        // the division.
        const float frequency = interval > 0.0 ? static_cast<float>(1.0 / interval) : 0.0f;
        std::memcpy(buffer, &frequency, sizeof(frequency));
        return 1;
    }
    if (command == kCommandSetSampling && buffer && bufferSize == 4)
    {
        float frequency;
        // Copied bytewise because the buffer comes as an untyped pointer that need not be aligned
        // for a float.
        std::memcpy(&frequency, buffer, sizeof(frequency));
        // A frequency of zero, below zero or not a number has no interval.
        if (!(frequency > 0.0f) || !std::isfinite(frequency))
            return -1;
        // The reverse conversion: a frequency of 50 sets an interval of 0.02 seconds.
        SetInterval(1.0 / frequency);
        return 1;
    }
    return -1;
}

// Meant to be called repeatedly, as readings are polled. A sensor that is active but has no
// reading yet queues nothing.
void MotionSensorDevice::Update()
{
    if (!IsActive())
        return;
    auto queue = [this](int index)
    { m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(m_States[index].Data())); };
    switch (m_Kind)
    {
        case kAccelerometer:
            if (const CMAccelerometerData* data = m_Manager.accelerometerData())
            {
                // The manager keeps returning its latest sample, so an unchanged timestamp means
                // this one was queued before. Without the check, polling faster than the sensor
                // samples would repeat events.
                if (data->timestamp == m_LastSampleTime)
                    return;
                m_LastSampleTime = data->timestamp;
                PutVector(m_States[0], data->acceleration.x, data->acceleration.y, data->acceleration.z);
                m_States[0].SetTime(data->timestamp);
                queue(0);
            }
            break;
        case kGyroscope:
            if (const CMGyroData* data = m_Manager.gyroData())
            {
                if (data->timestamp == m_LastSampleTime)
                    return;
                m_LastSampleTime = data->timestamp;
                PutVector(m_States[0], data->rotationRate.x, data->rotationRate.y, data->rotationRate.z);
                m_States[0].SetTime(data->timestamp);
                queue(0);
            }
            break;
        case kMotion:
            if (const CMDeviceMotion* motion = m_Manager.deviceMotion())
            {
                // Motion readings are not compared with the previous one: each call queues all
                // three events, stamped with the current input time instead of a sample time.
                // Reading the clock once gives the three the same time.
                const double now = GetInputEventTime();
                for (InputStateEvent& state : m_States)
                    state.SetTime(now);
                PutVector(m_States[2], motion->userAcceleration.x, motion->userAcceleration.y,
                          motion->userAcceleration.z);
                // The quaternion is stored in the order x, y, z, w; w at offset 36 fills the
                // event's last four bytes.
                m_States[1].Put<float>(24, static_cast<float>(motion->attitudeQuaternion.x));
                m_States[1].Put<float>(28, static_cast<float>(motion->attitudeQuaternion.y));
                m_States[1].Put<float>(32, static_cast<float>(motion->attitudeQuaternion.z));
                m_States[1].Put<float>(36, static_cast<float>(motion->attitudeQuaternion.w));
                PutVector(m_States[0], motion->gravity.x, motion->gravity.y, motion->gravity.z);
                queue(2);
                queue(1);
                queue(0);
            }
            break;
    }
}
