#pragma once
// Records what the shell's input sources hand the engine, in order, and answers key names with
// codes from a small table (unknown names: 0).
#include <map>
#include <string>
#include <vector>
#include "Classes/InputEngineEntries.h"

class InputEngineRecorder : public InputEngineSink
{
public:
    InputEngineRecorder();
    ~InputEngineRecorder() override;

    // Every call as a line: "axis 1 14 1", "key 350 down", "hwkey 304 up", "text a",
    // "accel 0 1 0 @2", "gyro ...", "unbiased ...", "user ...", "gravity ...", "attitude ...",
    // "kbtext abc", "kbstatus 1".
    std::vector<std::string> calls;
    std::map<std::string, int> keyCodes;

    // The calls that start with prefix.
    std::vector<std::string> Matching(const std::string& prefix) const;
    // The last value given to joystick j's axis a; NaN when none.
    float Axis(int joystick, int axis) const;

    void SetJoystickAxis(int joystick, int axis, float value) override;
    void SetKeyState(int key, bool pressed) override;
    void SetHardwareKeyState(int key, bool pressed) override;
    void SendHardwareKeyText(const char* text) override;
    int KeyCodeForName(const char* name) override;
    void AddAccelerometerSample(float x, float y, float z, double timestamp) override;
    void SetGyroRotationRate(float x, float y, float z) override;
    void SetGyroRotationRateUnbiased(float x, float y, float z) override;
    void SetUserAcceleration(float x, float y, float z) override;
    void SetGravity(float x, float y, float z) override;
    void SetAttitude(float x, float y, float z, float w) override;
    void KeyboardText(const char* utf8) override;
    void KeyboardStatus(int status) override;

private:
    std::map<std::pair<int, int>, float> m_Axes;
    InputEngineSink* m_Previous = nullptr;
};
