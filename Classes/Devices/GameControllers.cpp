/*
 * Reads the connected controllers and passes their sticks, buttons and motion to the engine
 * through the TevraSet entries. PollGameControllers hands a controller to ReportExtended or
 * ReportBasic and then to ReportMotion, and the buttons end up in ReportButton. One shared
 * ControllerState lasts between polls and holds the keys that are down, the pending pause flags
 * and the last attitude derived from gravity. Presses go out while controllers are being read;
 * releases wait until all have been read. ControllerPauseHandler sends nothing itself but leaves a
 * flag that a poll turns into a press.
 */
#include "Classes/Devices/GameControllers.h"
#include "Runtime/Math/Quaternion.h"
#include <cmath>
#include <cstdio>
#include <set>
#include "Classes/Devices/ShellInputClock.h"
#include "Classes/InputEngineEntries.h"
#include "Platform/GameController/GCController.h"

namespace
{
constexpr int kPauseFlagCount = 4;
constexpr int kPauseButton = 19;

struct ControllerState
{
    bool initialised = false;
    bool frameworkFound = false;
    // Keys held for controllers after the last poll, and those found held in the poll running.
    std::set<int> pressedKeys;
    std::set<int> heldNow;
    bool pauseFlags[kPauseFlagCount] = {};
    // Controllers without attitude share one history for the rate derived from gravity.
    ControllerQuaternion previousAttitude;
    double previousTime = 0.0;
};

ControllerState& State()
{
    static ControllerState state;
    return state;
}

int KeyCodeForButton(int joystick, int button)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    return TevraKeyCodeForName(name);
}

// Sends a button as a key, and as an axis of the same number that carries its value on each poll,
// pressed or not. For a button held in polls 1 and 2 and up in poll 3, the key goes down in poll
// 1, nothing is sent for it in poll 2, and PollGameControllers releases it in poll 3.
void ReportButton(int joystick, int button, const GCControllerButtonInput& input)
{
    if (input.isPressed())
    {
        // A held button is one press: only a key that was not down after the last poll goes
        // down, and it stays down until a poll finds its button released.
        const int code = KeyCodeForButton(joystick, button);
        // The insert stands first because it must happen even for a key that is already down: a
        // code missing from heldNow is released at the end of the poll. Its result also stops a
        // second press for the same code within one poll.
        if (State().heldNow.insert(code).second && State().pressedKeys.count(code) == 0)
            TevraSetKeyState(code, true);
    }
    TevraSetJoystickAxis(joystick, button, input.value());
}

void ReportDpad(int joystick, const GCControllerDirectionPad& dpad)
{
    ReportButton(joystick, 4, dpad.up);
    ReportButton(joystick, 5, dpad.right);
    ReportButton(joystick, 6, dpad.down);
    ReportButton(joystick, 7, dpad.left);
}

void ReportExtended(int joystick, GCExtendedGamepad& pad)
{
    TevraSetJoystickAxis(joystick, 0, pad.leftThumbstick.xAxis.value());
    // The framework counts up as positive and the engine's axis counts down as positive, so a
    // stick pushed fully up goes out as -1.
    TevraSetJoystickAxis(joystick, 1, -pad.leftThumbstick.yAxis.value());
    TevraSetJoystickAxis(joystick, 2, pad.rightThumbstick.xAxis.value());
    TevraSetJoystickAxis(joystick, 3, -pad.rightThumbstick.yAxis.value());
    ReportDpad(joystick, pad.dpad);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
    ReportButton(joystick, 10, pad.leftTrigger);
    ReportButton(joystick, 11, pad.rightTrigger);
    ReportButton(joystick, 12, pad.buttonY);
    ReportButton(joystick, 13, pad.buttonB);
    ReportButton(joystick, 14, pad.buttonA);
    ReportButton(joystick, 15, pad.buttonX);
    static constexpr const char* kOptional[] = {"leftThumbstickButton", "rightThumbstickButton", "buttonMenu",
                                                "buttonOptions"};
    for (int i = 0; i < 4; ++i)
    {
        // A controller may lack these buttons. A missing one is skipped without shifting the rest,
        // so buttonMenu is 18 even without thumbstick buttons.
        if (GCControllerButtonInput* button = pad.valueForKey(kOptional[i]))
            ReportButton(joystick, 16 + i, *button);
    }
}

// Controls found in both profiles get the same numbers as in ReportExtended, so a binding works
// with either. The direction pad takes the place of the left stick on axes 0 and 1 and is also
// sent as buttons 4 to 7.
void ReportBasic(int joystick, GCGamepad& pad)
{
    TevraSetJoystickAxis(joystick, 0, pad.dpad.xAxis.value());
    TevraSetJoystickAxis(joystick, 1, -pad.dpad.yAxis.value());
    ReportDpad(joystick, pad.dpad);
    ReportButton(joystick, 14, pad.buttonA);
    ReportButton(joystick, 13, pad.buttonB);
    ReportButton(joystick, 12, pad.buttonY);
    ReportButton(joystick, 15, pad.buttonX);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
}

// Rate and attitude for a controller that reports only gravity: the attitude is the rotation
// taking gravity to straight down, the rate the change from the previous one over the time
// since. Without a previous sample, or with no time passed, the rate is zero.
void DeriveFromGravity(const GCAcceleration& gravity, float rate[3], ControllerQuaternion& attitude)
{
    ControllerState& state = State();
    const ControllerQuaternion q = FromToRotation(static_cast<float>(gravity.x), static_cast<float>(gravity.y),
                                                  static_cast<float>(gravity.z), 0.0f, 0.0f, -1.0f);
    const double now = ShellInputNow();
    const double elapsed = now - state.previousTime;
    // A previous time of 0 means there is no earlier sample. The time of day can also be set back,
    // and a negative elapsed time gives rate 0 too. With 0.02 s elapsed k is 50, so a turn of 0.1
    // radians becomes 5 radians per second.
    const float k = state.previousTime > 0.0 && elapsed > 0.0 ? static_cast<float>(1.0 / elapsed) : 0.0f;

    ControllerQuaternion p = state.previousAttitude;
    // This is the squared length. Dividing by it, not by the length, yields the inverse once the
    // product below flips the signs of x, y and z: (0, 0, 0, 2) has norm 4 and becomes (0, 0, 0,
    // 0.5).
    const float norm = p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w;
    if (norm > 0.0f)
    {
        p.x /= norm;
        p.y /= norm;
        p.z /= norm;
        p.w /= norm;
    }
    // The inverse of the previous attitude times the new one: the turn made since the last sample,
    // seen in the previous attitude's axes. Two equal attitudes give the identity, and so three
    // zero angles.
    ControllerQuaternion d;
    d.x = q.x * p.w - q.w * p.x - q.z * p.y + q.y * p.z;
    d.y = q.y * p.w - q.w * p.y - q.x * p.z + q.z * p.x;
    d.z = q.z * p.w - q.w * p.z - q.y * p.x + q.x * p.y;
    d.w = q.w * p.w + q.x * p.x + q.y * p.y + q.z * p.z;

    // Rounding can push the sine slightly past 1 or -1, where asin would return NaN.
    const float sinY = std::fmax(-1.0f, std::fmin(1.0f, 2.0f * (d.w * d.x - d.y * d.z)));
    rate[0] = std::atan2(2.0f * (d.w * d.y + d.x * d.z), 1.0f - 2.0f * (d.y * d.y + d.x * d.x)) * k;
    rate[1] = std::asin(sinY) * k;
    rate[2] = std::atan2(2.0f * (d.x * d.y + d.w * d.z), 1.0f - 2.0f * (d.x * d.x + d.z * d.z)) * k;
    attitude = q;
    state.previousAttitude = q;
    state.previousTime = now;
}

void ReportMotion(int joystick, const GCMotion& motion)
{
    TevraSetJoystickAxis(joystick, 15, static_cast<float>(motion.gravity.x));
    TevraSetJoystickAxis(joystick, 16, static_cast<float>(motion.gravity.y));
    TevraSetJoystickAxis(joystick, 17, static_cast<float>(motion.gravity.z));
    TevraSetJoystickAxis(joystick, 18, static_cast<float>(motion.userAcceleration.x));
    TevraSetJoystickAxis(joystick, 19, static_cast<float>(motion.userAcceleration.y));
    TevraSetJoystickAxis(joystick, 20, static_cast<float>(motion.userAcceleration.z));
    float rate[3];
    ControllerQuaternion attitude;
    if (motion.hasAttitudeAndRotationRate)
    {
        rate[0] = static_cast<float>(motion.rotationRate.x);
        rate[1] = static_cast<float>(motion.rotationRate.y);
        rate[2] = static_cast<float>(motion.rotationRate.z);
        attitude = ControllerQuaternion{static_cast<float>(motion.attitude.x), static_cast<float>(motion.attitude.y),
                                        static_cast<float>(motion.attitude.z), static_cast<float>(motion.attitude.w)};
    }
    else
    {
        // Fills all three rates and the attitude. Controllers with their own attitude leave the
        // shared gravity history untouched.
        DeriveFromGravity(motion.gravity, rate, attitude);
    }
    for (int i = 0; i < 3; ++i)
        TevraSetJoystickAxis(joystick, 21 + i, rate[i]);
    TevraSetJoystickAxis(joystick, 24, attitude.x);
    TevraSetJoystickAxis(joystick, 25, attitude.y);
    TevraSetJoystickAxis(joystick, 26, attitude.z);
    TevraSetJoystickAxis(joystick, 27, attitude.w);
}
} // namespace

ControllerQuaternion FromToRotation(float ax, float ay, float az, float bx, float by, float bz)
{
    // The engine's rotation: it also turns a vector onto its opposite (a half turn about an axis
    // at right angles to it), which gravity pointing straight up needs.
    const Quaternionf q = ::FromToRotation(Vector3f(ax, ay, az), Vector3f(bx, by, bz));
    return ControllerQuaternion{q.x, q.y, q.z, q.w};
}

void InitControllerSupport()
{
    ControllerState& state = State();
    if (state.initialised)
        return;
    // Set even when the framework turns out to be absent, so the lookup is not repeated until
    // ResetGameControllerState.
    state.initialised = true;
    state.frameworkFound = gamecontroller::IsFrameworkPresent();
}

std::vector<GCController*> ConnectedControllers()
{
    if (!State().frameworkFound)
        return {};
    return GCController::controllers();
}

void ControllerPauseHandler(GCController* controller)
{
    const std::vector<GCController*> list = ConnectedControllers();
    for (size_t i = 0; i < list.size() && i < kPauseFlagCount; ++i)
    {
        if (list[i] == controller)
        {
            // Each call flips the flag, so two calls before a poll leave it as it was. The flag
            // belongs to the list position, not to the controller.
            State().pauseFlags[i] = !State().pauseFlags[i];
            return;
        }
    }
}

void PollGameControllers()
{
    InitControllerSupport();
    const std::vector<GCController*> list = ConnectedControllers();
    ControllerState& state = State();
    state.heldNow.clear();

    for (size_t i = 0; i < list.size(); ++i)
    {
        GCController* controller = list[i];
        const int joystick = static_cast<int>(i) + 1;
        // A handler that is already present is kept, so repeated polls do not install this one
        // again.
        if (!controller->controllerPausedHandler())
            controller->setControllerPausedHandler(ControllerPauseHandler);
        if (GCExtendedGamepad* extended = controller->extendedGamepad())
            ReportExtended(joystick, *extended);
        else if (GCGamepad* basic = controller->gamepad())
            ReportBasic(joystick, *basic);
        if (const GCMotion* motion = controller->motion())
            ReportMotion(joystick, *motion);
        if (i < kPauseFlagCount && state.pauseFlags[i])
        {
            // A pause comes as a single event, so a full press is made up for this poll and the
            // flag is cleared. The next poll sends the key up unless the button is reported again.
            GCControllerButtonInput pressed;
            pressed.setValue(1.0f);
            ReportButton(joystick, kPauseButton, pressed);
            state.pauseFlags[i] = false;
        }
    }
    // Has to follow the loop over all controllers, because pressedKeys mixes their keys. Keys that
    // are no longer reported because a controller disconnected are released here too.
    for (int code : state.pressedKeys)
    {
        if (state.heldNow.count(code) == 0)
            TevraSetKeyState(code, false);
    }
    // The keys just found become the record for the next poll, which begins by clearing the old
    // set.
    state.pressedKeys.swap(state.heldNow);
}

std::string DescribeController(GCController* controller, int index)
{
    if (!controller)
        return "unknown";
    const std::string& vendor = controller->vendorName();
    const char* profile = controller->extendedGamepad() ? "extended" : "basic";
    const char* connection = vendor.find("Forwarded") != std::string::npos ? "unknown"
                             : controller->isAttachedToDevice()            ? "wired"
                                                                           : "wireless";
    char text[512];
    std::snprintf(text, sizeof(text), "[%s,%s] joystick %d by %s", profile, connection, index + 1, vendor.c_str());
    return text;
}

std::vector<std::string> QueryControllerDescriptions()
{
    std::vector<std::string> descriptions;
    const std::vector<GCController*> list = ConnectedControllers();
    for (size_t i = 0; i < list.size(); ++i)
        descriptions.push_back(DescribeController(list[i], static_cast<int>(i)));
    return descriptions;
}

void ResetGameControllerState()
{
    // Also forgets the framework lookup, so the next poll repeats it.
    State() = ControllerState();
}
