#pragma once
// The motion sensors as devices of the event-based input system: the accelerometer, the
// gyroscope and device motion (gravity, attitude and linear acceleration under three device
// IDs). Script code switches their updates on and off and sets their sampling frequency through
// device commands; each frame's poll queues the readings of the sensors that run. Main thread.
#include <cstdint>
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include "Runtime/Input/InputDeviceCallbacks.h"

class CMMotionManager;
class NativeInputRuntime;

extern const uint32_t kFormatAccelerometer;      // ACCL, 36 bytes
extern const uint32_t kFormatGyroscope;          // GYRO, 36 bytes
extern const uint32_t kFormatGravity;            // "GRV ", 36 bytes
extern const uint32_t kFormatAttitude;           // ATTD, 40 bytes
extern const uint32_t kFormatLinearAcceleration; // LACC, 36 bytes

// Device commands the sensors answer.
extern const uint32_t kCommandDisable;       // DSBL
extern const uint32_t kCommandEnable;        // ENBL
extern const uint32_t kCommandQueryEnabled;  // QENB, 1-byte buffer
extern const uint32_t kCommandQuerySampling; // SMPL, 4-byte float buffer
extern const uint32_t kCommandSetSampling;   // SSPL, 4-byte float buffer

class MotionSensorDevice : public InputDeviceCallbacks
{
public:
    enum Kind
    {
        kAccelerometer,
        kGyroscope,
        kMotion,
    };

    MotionSensorDevice(Kind kind, CMMotionManager& manager, NativeInputRuntime& runtime);
    // Queues the removal of its devices and stops its updates.
    ~MotionSensorDevice() override;

    int64_t DeviceCommand(uint32_t command, void* buffer, uint32_t bufferSize) override;
    // Queues the current reading while updates run (once per new accelerometer or gyroscope
    // sample; device motion every poll).
    void Update();

    uint32_t GetDeviceId() const { return m_Ids[0]; }
    // Device motion: 0 gravity, 1 attitude, 2 linear acceleration.
    uint32_t GetMotionDeviceId(int which) const { return which >= 0 && which < 3 ? m_Ids[which] : 0; }

private:
    bool IsActive() const;
    void Start();
    void Stop();
    double Interval() const;
    void SetInterval(double seconds);

    Kind m_Kind;
    CMMotionManager& m_Manager;
    NativeInputRuntime& m_Runtime;
    uint32_t m_Ids[3] = {0, 0, 0};
    InputStateEvent m_States[3];
    double m_LastSampleTime = -1.0;
};
