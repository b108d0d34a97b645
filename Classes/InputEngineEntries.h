#pragma once
// The engine entries through which the shell's input sources (motion sensors, game controllers,
// hardware keys, the on-screen keyboard) hand what they read to the engine. Main thread only.
// Each goes to the installed sink; with none installed they do nothing (a key name's code: 0).

void TevraSetJoystickAxis(int joystick, int axis, float value);
void TevraSetKeyState(int key, bool pressed);
void TevraSetHardwareKeyState(int key, bool pressed);
void TevraSendHardwareKeyText(const char* text);
// The key code of a key name; 0 for an empty, null or unknown name.
int TevraKeyCodeForName(const char* name);
void TevraAddAccelerometerSample(float x, float y, float z, double timestamp);
void TevraSetGyroRotationRate(float x, float y, float z);
void TevraSetGyroRotationRateUnbiased(float x, float y, float z);
void TevraSetUserAcceleration(float x, float y, float z);
void TevraSetGravity(float x, float y, float z);
void TevraSetAttitude(float x, float y, float z, float w);
// Whether the device has a gyroscope (the motion manager's answer; false before the sensors
// start). The analytics' sensor mask reads it.
bool TevraIsGyroAvailable();
// The on-screen keyboard's whole current text, and its status (0 visible, 1 done, 2 canceled,
// 3 lost focus).
void ForwardKeyboardText(const char* utf8);
void ForwardKeyboardStatus(int status);

// Where the entries go: the engine's input glue at launch, a recorder in tests.
class InputEngineSink
{
public:
    virtual ~InputEngineSink() = default;
    virtual void SetJoystickAxis(int joystick, int axis, float value) = 0;
    virtual void SetKeyState(int key, bool pressed) = 0;
    virtual void SetHardwareKeyState(int key, bool pressed) = 0;
    virtual void SendHardwareKeyText(const char* text) = 0;
    virtual int KeyCodeForName(const char* name) = 0;
    virtual void AddAccelerometerSample(float x, float y, float z, double timestamp) = 0;
    virtual void SetGyroRotationRate(float x, float y, float z) = 0;
    virtual void SetGyroRotationRateUnbiased(float x, float y, float z) = 0;
    virtual void SetUserAcceleration(float x, float y, float z) = 0;
    virtual void SetGravity(float x, float y, float z) = 0;
    virtual void SetAttitude(float x, float y, float z, float w) = 0;
    virtual void KeyboardText(const char* utf8) = 0;
    virtual void KeyboardStatus(int status) = 0;
};

// Installs sink (null: none); returns the one installed before.
InputEngineSink* SetInputEngineSink(InputEngineSink* sink);
