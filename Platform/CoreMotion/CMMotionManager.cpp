/*
 * Simulates the motion sensors with one process-wide record that every manager polls and the
 * coremotion functions write. A manager keeps only its own running flags, so starting updates on
 * one does not start them on another. A poll answers a reading when that manager's updates run and
 * one has been set; otherwise it answers null.
 */
#include "Platform/CoreMotion/CMMotionManager.h"

namespace
{
struct Hardware
{
    bool accelerometerAvailable = true;
    bool gyroAvailable = true;
    bool deviceMotionAvailable = true;
    // Tells "no reading yet" apart from a reading whose values are all zero.
    bool hasAccelerometerReading = false;
    bool hasGyroReading = false;
    bool hasDeviceMotionReading = false;
    CMAccelerometerData accelerometer;
    CMGyroData gyro;
    CMDeviceMotion motion;
    int liveManagers = 0;
};

Hardware& GetHardware()
{
    static Hardware hardware;
    return hardware;
}
} // namespace

CMMotionManager::CMMotionManager()
{
    ++GetHardware().liveManagers;
}

CMMotionManager::~CMMotionManager()
{
    --GetHardware().liveManagers;
}

bool CMMotionManager::isAccelerometerAvailable() const
{
    return GetHardware().accelerometerAvailable;
}

bool CMMotionManager::isGyroAvailable() const
{
    return GetHardware().gyroAvailable;
}

bool CMMotionManager::isDeviceMotionAvailable() const
{
    return GetHardware().deviceMotionAvailable;
}

void CMMotionManager::startAccelerometerUpdates()
{
    // Availability is looked at only here: withdrawing the sensor later leaves running updates on
    // until the next start or stop.
    m_AccelerometerActive = isAccelerometerAvailable();
}

void CMMotionManager::stopAccelerometerUpdates()
{
    m_AccelerometerActive = false;
}

void CMMotionManager::startGyroUpdates()
{
    m_GyroActive = isGyroAvailable();
}

void CMMotionManager::stopGyroUpdates()
{
    m_GyroActive = false;
}

void CMMotionManager::startDeviceMotionUpdates()
{
    m_DeviceMotionActive = isDeviceMotionAvailable();
}

void CMMotionManager::stopDeviceMotionUpdates()
{
    m_DeviceMotionActive = false;
}

const CMAccelerometerData* CMMotionManager::accelerometerData() const
{
    const Hardware& hardware = GetHardware();
    // Points into the shared record, not at a copy: a later reading changes what the caller sees
    // through the same pointer.
    return m_AccelerometerActive && hardware.hasAccelerometerReading ? &hardware.accelerometer : nullptr;
}

const CMGyroData* CMMotionManager::gyroData() const
{
    const Hardware& hardware = GetHardware();
    return m_GyroActive && hardware.hasGyroReading ? &hardware.gyro : nullptr;
}

const CMDeviceMotion* CMMotionManager::deviceMotion() const
{
    const Hardware& hardware = GetHardware();
    return m_DeviceMotionActive && hardware.hasDeviceMotionReading ? &hardware.motion : nullptr;
}

namespace coremotion
{
void ResetHardware()
{
    // Managers outlive a reset and each still counts down when destroyed: with one alive, a count
    // put back to 0 would end at -1.
    const int live = GetHardware().liveManagers;
    GetHardware() = Hardware();
    GetHardware().liveManagers = live;
}

void SetAccelerometerAvailable(bool available)
{
    GetHardware().accelerometerAvailable = available;
}

void SetGyroAvailable(bool available)
{
    GetHardware().gyroAvailable = available;
}

void SetDeviceMotionAvailable(bool available)
{
    GetHardware().deviceMotionAvailable = available;
}

void SetAccelerometerReading(const CMAccelerometerData& data)
{
    // Stored whether or not updates run, so a manager started later sees it at once.
    GetHardware().accelerometer = data;
    GetHardware().hasAccelerometerReading = true;
}

void SetGyroReading(const CMGyroData& data)
{
    GetHardware().gyro = data;
    GetHardware().hasGyroReading = true;
}

void SetDeviceMotionReading(const CMDeviceMotion& motion)
{
    GetHardware().motion = motion;
    GetHardware().hasDeviceMotionReading = true;
}

int LiveManagerCount()
{
    return GetHardware().liveManagers;
}
} // namespace coremotion
