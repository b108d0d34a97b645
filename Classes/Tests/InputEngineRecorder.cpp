/*
 * Takes the engine's place behind the shell's input entries: constructing a recorder makes it the
 * sink, and destroying it puts the earlier sink back. Key, text, sensor and keyboard calls each
 * become one line of text in a shared list, so a test can compare a whole sequence, order
 * included. Joystick axes go into a map that holds the last value for each joystick and axis. Key
 * names are answered from a table the constructor fills.
 */
#include "InputEngineRecorder.h"
#include <cmath>
#include <sstream>

namespace
{
// Default stream formatting keeps six significant digits and drops trailing zeros, so 0.1f reads
// "0.1" and 1.0f reads "1".
std::string Join(const char* what, std::initializer_list<float> values)
{
    std::ostringstream out;
    out << what;
    for (float v : values)
        out << ' ' << (v == 0.0f ? 0.0f : v); // no "-0"
    return out.str();
}
} // namespace

InputEngineRecorder::InputEngineRecorder()
{
    // The sink found here is restored by the destructor, so nested recorders have to be destroyed
    // in reverse order of construction.
    m_Previous = SetInputEngineSink(this);
    // The seventeen names get 300 to 316, clear of the digits at 256 to 265, the joystick buttons
    // at 350 to 509 and plain character codes below 128.
    int code = 300;
    for (const char* name : {"caps lock", "left shift", "left ctrl", "left alt", "left cmd", "enter", "[*]", "[+]",
                             "[-]", "[.]", "[/]", "equals", "up", "down", "left", "right", "escape"})
        keyCodes[name] = code++;
    for (int digit = 0; digit <= 9; ++digit)
        keyCodes["[" + std::to_string(digit) + "]"] = 256 + digit;
    // Joystick buttons: 350 + 20 * (joystick - 1) + button.
    for (int joystick = 1; joystick <= 8; ++joystick)
    {
        // Joystick 2 button 3, for example, gets 350 + 20 + 3 = 373.
        for (int button = 0; button < 20; ++button)
            keyCodes["joystick " + std::to_string(joystick) + " button " + std::to_string(button)] =
                350 + 20 * (joystick - 1) + button;
    }
}

InputEngineRecorder::~InputEngineRecorder()
{
    SetInputEngineSink(m_Previous);
}

std::vector<std::string> InputEngineRecorder::Matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
    {
        // The match is anchored at the start, so the prefix "key" does not pick up "hwkey 97
        // down".
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    }
    return out;
}

float InputEngineRecorder::Axis(int joystick, int axis) const
{
    auto it = m_Axes.find({joystick, axis});
    // NaN equals nothing, itself included, so an equality check on an axis that was not set fails
    // whatever number it expects.
    return it == m_Axes.end() ? std::nanf("") : it->second;
}

void InputEngineRecorder::SetJoystickAxis(int joystick, int axis, float value)
{
    m_Axes[{joystick, axis}] = value;
}

void InputEngineRecorder::SetKeyState(int key, bool pressed)
{
    calls.push_back("key " + std::to_string(key) + (pressed ? " down" : " up"));
}

void InputEngineRecorder::SetHardwareKeyState(int key, bool pressed)
{
    calls.push_back("hwkey " + std::to_string(key) + (pressed ? " down" : " up"));
}

void InputEngineRecorder::SendHardwareKeyText(const char* text)
{
    calls.push_back(std::string("text ") + text);
}

int InputEngineRecorder::KeyCodeForName(const char* name)
{
    auto it = keyCodes.find(name);
    return it == keyCodes.end() ? 0 : it->second;
}

void InputEngineRecorder::AddAccelerometerSample(float x, float y, float z, double timestamp)
{
    std::ostringstream out;
    out << Join("accel", {x, y, z}) << " @" << timestamp;
    calls.push_back(out.str());
}

void InputEngineRecorder::SetGyroRotationRate(float x, float y, float z)
{
    calls.push_back(Join("gyro", {x, y, z}));
}

void InputEngineRecorder::SetGyroRotationRateUnbiased(float x, float y, float z)
{
    calls.push_back(Join("unbiased", {x, y, z}));
}

void InputEngineRecorder::SetUserAcceleration(float x, float y, float z)
{
    calls.push_back(Join("user", {x, y, z}));
}

void InputEngineRecorder::SetGravity(float x, float y, float z)
{
    calls.push_back(Join("gravity", {x, y, z}));
}

void InputEngineRecorder::SetAttitude(float x, float y, float z, float w)
{
    calls.push_back(Join("attitude", {x, y, z, w}));
}

void InputEngineRecorder::KeyboardText(const char* utf8)
{
    calls.push_back(std::string("kbtext ") + utf8);
}

void InputEngineRecorder::KeyboardStatus(int status)
{
    calls.push_back("kbstatus " + std::to_string(status));
}
