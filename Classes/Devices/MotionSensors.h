#pragma once
// The motion sensors as the shell polls them each frame and hands them to the engine: the
// accelerometer, the gyroscope and device motion, each turned to match the orientation in which
// the content is drawn. Main thread only.

struct SensorVector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct SensorQuaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// A vector turned for content orientation o: 2 (upside down) (-x, -y, z), 3 (landscape right)
// (-y, x, z), 4 (landscape left) (y, -x, z); any other value leaves it as it is.
SensorVector RotateToContent(SensorVector v, int orientation);
// An attitude turned about z for content orientation o, as above.
SensorQuaternion RotateAttitudeToContent(SensorQuaternion q, int orientation);

// Clears gyro-wanted and the touch input's precise-stylus option; at process start.
void ResetInputFlagsAtLaunch();
// When set before StartMotionSensors, the gyroscope and device motion are started too.
void SetGyroWanted(bool wanted);
bool GetGyroWanted();

// Creates the motion manager and starts what is available and asked for: the gyroscope and
// device motion when gyro-wanted is set, then (on the first start only) the accelerometer at the
// player settings' accelerometer frequency, when that is above 0.
void StartMotionSensors();
// Stops every update and releases the manager.
void StopMotionSensors();

// Each frame, gyroscope first. The orientation is the main view's content orientation; the
// overloads take it explicitly.
void PollGyroAndMotion();
void PollGyroAndMotion(int orientation);
void PollAccelerometer();
void PollAccelerometer(int orientation);

// Whether the running motion manager has the sensor; false while the sensors are stopped.
bool QueryAccelerometerAvailable();
bool QueryGyroAvailable();
bool QueryDeviceMotionAvailable();
bool QueryUnsupportedSensor();
// The cap on acceleration samples queued per frame.
int QueryMaxQueuedAccelerations();

class CMMotionManager;
// The manager while the sensors run; null otherwise.
CMMotionManager* GetMotionManager();
