#pragma once
// The motion sensors: a manager whose updates are started and stopped and whose latest readings
// are polled. On this platform the hardware is simulated: which sensors exist and what they read
// are set by tests and by the shell's events file (coremotion:: below). A reading is seen only
// while its updates run, as on a device.

struct CMAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct CMRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0.0; // seconds
};

struct CMGyroData
{
    CMRotationRate rotationRate;
    double timestamp = 0.0;
};

struct CMDeviceMotion
{
    CMQuaternion attitudeQuaternion;
    CMRotationRate rotationRate;
    CMAcceleration userAcceleration;
    CMAcceleration gravity;
};

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const;
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    // Starting a sensor that is not available does nothing.
    void startAccelerometerUpdates();
    void stopAccelerometerUpdates();
    void startGyroUpdates();
    void stopGyroUpdates();
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates();
    bool isAccelerometerActive() const { return m_AccelerometerActive; }
    bool isGyroActive() const { return m_GyroActive; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }

    double accelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void setAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double gyroUpdateInterval() const { return m_GyroInterval; }
    void setGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double deviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }
    void setDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }

    // The latest readings; null while the sensor's updates are off or before its first reading.
    const CMAccelerometerData* accelerometerData() const;
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

private:
    bool m_AccelerometerActive = false;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    double m_AccelerometerInterval = 0.01;
    double m_GyroInterval = 0.01;
    double m_DeviceMotionInterval = 0.01;
};

namespace coremotion
{
// The simulated hardware. All sensors are available and have no reading at first.
void ResetHardware();
void SetAccelerometerAvailable(bool available);
void SetGyroAvailable(bool available);
void SetDeviceMotionAvailable(bool available);
void SetAccelerometerReading(const CMAccelerometerData& data);
void SetGyroReading(const CMGyroData& data);
void SetDeviceMotionReading(const CMDeviceMotion& motion);
// Managers alive now (the shell keeps at most one).
int LiveManagerCount();
} // namespace coremotion
