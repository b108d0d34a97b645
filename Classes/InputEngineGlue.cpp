/*
 * Passes the shell's input on to the engine through one sink object that keeps no state of its
 * own: each call is forwarded at once to the legacy key events, the new back end or the sensor
 * setters. The install function registers that sink along with the controller, joystick-name and
 * sensor callbacks, so nothing here takes part in input until it has run.
 */
#include "Classes/InputEngineGlue.h"
#include "Classes/Devices/GameControllers.h"
#include "Classes/Devices/MotionSensors.h"
#include "Classes/InputEngineEntries.h"
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/AccelerationEvents.h"
#include "PlatformDependent/iPhonePlayer/MotionSensorSnapshot.h"
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/PlatformInputGlue.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Absent player settings count as the legacy manager being enabled, so keys still reach it in that
// case.
bool OldInputManagerDisabled()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->disableOldInputManagerSupport;
}

// The shell's input entries as the engine takes them: the legacy input manager through the
// platform input glue, and the new input back end when it exists.
class EngineInputSink final : public InputEngineSink
{
public:
    void SetJoystickAxis(int joystick, int axis, float value) override { ForwardJoystickAxis(joystick, axis, value); }
    void SetKeyState(int key, bool pressed) override
    {
        if (!OldInputManagerDisabled())
            SendKeyEvent(key, pressed);
    }
    void SetHardwareKeyState(int key, bool pressed) override
    {
        // A hardware key goes to both systems, the back end first. With no back end and the legacy
        // manager disabled, the key is dropped without notice.
        if (NewInputBackend* backend = GetNewInputBackend())
            backend->OnHardwareKey(key, pressed);
        SetKeyState(key, pressed);
    }
    void SendHardwareKeyText(const char* text) override
    {
        // Text has no legacy route: without a back end it is discarded.
        if (NewInputBackend* backend = GetNewInputBackend())
            backend->OnHardwareKeyText(text);
    }
    int KeyCodeForName(const char* name) override { return StringToKey(name); }
    void AddAccelerometerSample(float x, float y, float z, double timestamp) override
    {
        // The sample carries the touch frame counter as it stands on arrival, next to its own
        // timestamp.
        GetAccelerationEvents().Add(x, y, z, timestamp, GetTouchFrameCounter());
    }
    // The leading :: picks the global function; without it the name would resolve to this member,
    // which would call itself endlessly.
    void SetGyroRotationRate(float x, float y, float z) override { ::SetGyroRotationRate(x, y, z); }
    void SetGyroRotationRateUnbiased(float x, float y, float z) override { SetMotionRotationRate(x, y, z); }
    void SetUserAcceleration(float x, float y, float z) override { ::SetUserAcceleration(x, y, z); }
    void SetGravity(float x, float y, float z) override { ::SetGravity(x, y, z); }
    void SetAttitude(float x, float y, float z, float w) override { ::SetAttitude(x, y, z, w); }
    void KeyboardText(const char* utf8) override
    {
        if (NewInputBackend* backend = GetNewInputBackend())
            backend->OnScreenKeyboardTextChanged(utf8);
    }
    void KeyboardStatus(int status) override
    {
        if (NewInputBackend* backend = GetNewInputBackend())
            backend->OnScreenKeyboardStatusChanged(status);
    }
};
} // namespace

void InstallShellInputGlue()
{
    // Static because the registered pointer is used after this function returns; a repeated call
    // registers the same object again.
    static EngineInputSink sink;
    SetInputEngineSink(&sink);
    SetTouchFrameEndHook(&PollGameControllers);
    SetControllerNamesQuery(&QueryControllerDescriptions);
    // Joystick names registered by other input devices count after the connected controllers.
    JoystickNames::SetRefreshFunction(&RefreshJoystickNames);
    // The analytics device description reports the sensors the motion manager has.
    TevraEngine::Analytics::AnalyticsSensorQueries sensors;
    sensors.accelerometer = &QueryAccelerometerAvailable;
    sensors.gyroscope = &TevraIsGyroAvailable;
    sensors.deviceMotion = &QueryDeviceMotionAvailable;
    TevraEngine::Analytics::SetAnalyticsSensorQueries(sensors);
}
