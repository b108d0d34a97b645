/*
 * Reads the accelerometer, gyroscope and device motion from one motion manager, turns the readings
 * to the content orientation and passes them to the engine. The manager exists only between
 * StartMotionSensors and StopMotionSensors, and outside that time the availability queries answer
 * false. The gyro-wanted flag is acted on only when StartMotionSensors runs, so setting it later
 * has no effect until the next call. Without a manager PollAccelerometer sends nothing, while
 * PollGyroAndMotion still sends default values.
 */
#include "Classes/Devices/MotionSensors.h"
#include <memory>
#include "Classes/InputEngineEntries.h"
#include "Classes/TevraAppController.h"
#include "Classes/UI/TevraView.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Platform/CoreMotion/CMMotionManager.h"

namespace
{
std::unique_ptr<CMMotionManager> g_MotionManager;
bool g_GyroWanted = false;
// Gyroscope and device-motion updates as fast as the hardware gives them.
constexpr double kGyroUpdateInterval = 0.0;

int MainContentOrientation()
{
    TevraAppController* controller = TevraAppController::Get();
    // Until the controller and its view exist the answer is 0, which both rotation functions treat
    // as no turn.
    if (!controller || !controller->GetTevraView())
        return 0;
    return controller->GetTevraView()->contentOrientation();
}

SensorVector ToSensor(double x, double y, double z)
{
    return SensorVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
} // namespace

SensorVector RotateToContent(SensorVector v, int orientation)
{
    switch (orientation)
    {
        case 2: return SensorVector{-v.x, -v.y, v.z};
        case 3: return SensorVector{-v.y, v.x, v.z};
        case 4: return SensorVector{v.y, -v.x, v.z};
        default: return v;
    }
}

SensorQuaternion RotateAttitudeToContent(SensorQuaternion q, int orientation)
{
    // The sine and cosine of 45 degrees, half of the quarter turn that orientations 3 and 4 need.
    constexpr float kHalf = 0.70710677f;
    SensorQuaternion r;
    switch (orientation)
    {
        case 2: r = SensorQuaternion{0.0f, 0.0f, 1.0f, 0.0f}; break;
        case 3: r = SensorQuaternion{0.0f, 0.0f, kHalf, -kHalf}; break;
        case 4: r = SensorQuaternion{0.0f, 0.0f, -kHalf, -kHalf}; break;
        default: return q;
    }
    // The product q times r, shortened because r has no x or y part. The identity attitude with
    // orientation 3 gives (0, 0, 0.707, -0.707), which is r itself: a quarter turn about z,
    // opposite in direction to the one RotateToContent gives a vector.
    return SensorQuaternion{q.x * r.w + q.y * r.z, q.y * r.w - q.x * r.z, q.w * r.z + q.z * r.w, q.w * r.w - q.z * r.z};
}

void ResetInputFlagsAtLaunch()
{
    SetGyroWanted(false);
    SetPreciseStylusLocations(false);
}

void SetGyroWanted(bool wanted)
{
    g_GyroWanted = wanted;
}

bool GetGyroWanted()
{
    return g_GyroWanted;
}

// A second call while the manager exists can add the gyroscope and device motion, for instance
// after SetGyroWanted(true). Clearing the flag and calling again stops nothing.
void StartMotionSensors()
{
    const bool existed = g_MotionManager != nullptr;
    if (!existed)
        g_MotionManager = std::make_unique<CMMotionManager>();
    CMMotionManager& manager = *g_MotionManager;
    if (g_GyroWanted)
    {
        if (manager.isGyroAvailable())
        {
            manager.startGyroUpdates();
            manager.setGyroUpdateInterval(kGyroUpdateInterval);
        }
        if (manager.isDeviceMotionAvailable())
        {
            manager.startDeviceMotionUpdates();
            manager.setDeviceMotionUpdateInterval(kGyroUpdateInterval);
        }
    }
    // The accelerometer is set up only with a new manager, so a changed frequency takes effect
    // after StopMotionSensors and another start.
    if (existed)
        return;
    const int frequency = GetAccelerometerFrequency();
    // The test for a positive frequency also keeps the division below from dividing by zero. A
    // frequency of 60 gives an interval of about 0.0167 s.
    if (manager.isAccelerometerAvailable() && frequency > 0)
    {
        manager.setAccelerometerUpdateInterval(1.0 / frequency);
        manager.startAccelerometerUpdates();
    }
}

void StopMotionSensors()
{
    if (!g_MotionManager)
        return;
    g_MotionManager->stopGyroUpdates();
    g_MotionManager->stopDeviceMotionUpdates();
    g_MotionManager->stopAccelerometerUpdates();
    g_MotionManager.reset();
}

CMMotionManager* GetMotionManager()
{
    return g_MotionManager.get();
}

void PollAccelerometer()
{
    PollAccelerometer(MainContentOrientation());
}

void PollAccelerometer(int orientation)
{
    if (!g_MotionManager)
        return;
    const CMAccelerometerData* data = g_MotionManager->accelerometerData();
    if (!data)
        return;
    const SensorVector a =
        RotateToContent(ToSensor(data->acceleration.x, data->acceleration.y, data->acceleration.z), orientation);
    // The time passed on is that of the sample, not of the poll, and a sample that was already
    // sent is not filtered out here.
    TevraAddAccelerometerSample(a.x, a.y, a.z, data->timestamp);
}

void PollGyroAndMotion()
{
    PollGyroAndMotion(MainContentOrientation());
}

void PollGyroAndMotion(int orientation)
{
    // Without a manager or a sample, raw and motion stay default-constructed and are still sent,
    // so the engine gets all five values on each call.
    CMRotationRate raw;
    if (g_MotionManager && g_MotionManager->gyroData())
        raw = g_MotionManager->gyroData()->rotationRate;
    // Copied once, so that the rate, accelerations and attitude taken from it below belong to the
    // same sample.
    CMDeviceMotion motion;
    if (g_MotionManager && g_MotionManager->deviceMotion())
        motion = *g_MotionManager->deviceMotion();

    const SensorVector rate = RotateToContent(ToSensor(raw.x, raw.y, raw.z), orientation);
    const SensorVector unbiased =
        RotateToContent(ToSensor(motion.rotationRate.x, motion.rotationRate.y, motion.rotationRate.z), orientation);
    const SensorVector user = RotateToContent(
        ToSensor(motion.userAcceleration.x, motion.userAcceleration.y, motion.userAcceleration.z), orientation);
    const SensorVector gravity =
        RotateToContent(ToSensor(motion.gravity.x, motion.gravity.y, motion.gravity.z), orientation);
    const CMQuaternion& a = motion.attitudeQuaternion;
    const SensorQuaternion attitude =
        RotateAttitudeToContent(SensorQuaternion{static_cast<float>(a.x), static_cast<float>(a.y),
                                                 static_cast<float>(a.z), static_cast<float>(a.w)},
                                orientation);

    TevraSetGyroRotationRate(rate.x, rate.y, rate.z);
    TevraSetGyroRotationRateUnbiased(unbiased.x, unbiased.y, unbiased.z);
    TevraSetUserAcceleration(user.x, user.y, user.z);
    TevraSetGravity(gravity.x, gravity.y, gravity.z);
    TevraSetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

bool QueryAccelerometerAvailable()
{
    return g_MotionManager && g_MotionManager->isAccelerometerAvailable();
}

bool QueryGyroAvailable()
{
    return g_MotionManager && g_MotionManager->isGyroAvailable();
}

bool QueryDeviceMotionAvailable()
{
    return g_MotionManager && g_MotionManager->isDeviceMotionAvailable();
}

bool QueryUnsupportedSensor()
{
    return false;
}

int QueryMaxQueuedAccelerations()
{
    return 120;
}
