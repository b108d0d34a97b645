/*
 * Passes each input value straight to one replaceable sink, without queuing or storing it. A value
 * that arrives while no sink is installed is dropped and is not sent again later. The gyroscope
 * query is the exception: it asks the motion sensor code and needs no sink.
 */
#include "Classes/InputEngineEntries.h"
#include "Classes/Devices/MotionSensors.h"

namespace
{
InputEngineSink* g_Sink = nullptr;
}

// The sink is not owned here, so it must stay alive while installed. The returned pointer lets a
// caller put the earlier one back.
InputEngineSink* SetInputEngineSink(InputEngineSink* sink)
{
    InputEngineSink* previous = g_Sink;
    g_Sink = sink;
    return previous;
}

void TevraSetJoystickAxis(int joystick, int axis, float value)
{
    if (g_Sink)
        g_Sink->SetJoystickAxis(joystick, axis, value);
}

void TevraSetKeyState(int key, bool pressed)
{
    if (g_Sink)
        g_Sink->SetKeyState(key, pressed);
}

void TevraSetHardwareKeyState(int key, bool pressed)
{
    if (g_Sink)
        g_Sink->SetHardwareKeyState(key, pressed);
}

void TevraSendHardwareKeyText(const char* text)
{
    // Null becomes an empty string, so a sink never receives null text from here.
    if (g_Sink)
        g_Sink->SendHardwareKeyText(text ? text : "");
}

int TevraKeyCodeForName(const char* name)
{
    // The sink is not asked about null or empty names.
    if (!g_Sink || !name || !*name)
        return 0;
    return g_Sink->KeyCodeForName(name);
}

void TevraAddAccelerometerSample(float x, float y, float z, double timestamp)
{
    if (g_Sink)
        g_Sink->AddAccelerometerSample(x, y, z, timestamp);
}

void TevraSetGyroRotationRate(float x, float y, float z)
{
    if (g_Sink)
        g_Sink->SetGyroRotationRate(x, y, z);
}

void TevraSetGyroRotationRateUnbiased(float x, float y, float z)
{
    if (g_Sink)
        g_Sink->SetGyroRotationRateUnbiased(x, y, z);
}

void TevraSetUserAcceleration(float x, float y, float z)
{
    if (g_Sink)
        g_Sink->SetUserAcceleration(x, y, z);
}

void TevraSetGravity(float x, float y, float z)
{
    if (g_Sink)
        g_Sink->SetGravity(x, y, z);
}

void TevraSetAttitude(float x, float y, float z, float w)
{
    if (g_Sink)
        g_Sink->SetAttitude(x, y, z, w);
}

void ForwardKeyboardText(const char* utf8)
{
    if (g_Sink)
        g_Sink->KeyboardText(utf8 ? utf8 : "");
}

void ForwardKeyboardStatus(int status)
{
    if (g_Sink)
        g_Sink->KeyboardStatus(status);
}

bool TevraIsGyroAvailable()
{
    return QueryGyroAvailable();
}
