#pragma once
// Game controllers. On this platform the connected controllers and what their elements read are
// set by tests and by the shell's events file (gamecontroller:: below); the framework itself can
// be made absent, as on systems without it.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GCControllerButtonInput
{
public:
    float value() const { return m_Value; }
    bool isPressed() const { return m_Pressed; }
    // A pressed button reads above zero; the value is clamped to 0..1.
    void setValue(float value);

private:
    float m_Value = 0.0f;
    bool m_Pressed = false;
};

class GCControllerAxisInput
{
public:
    float value() const { return m_Value; }
    // Clamped to -1..1.
    void setValue(float value);

private:
    float m_Value = 0.0f;
};

struct GCControllerDirectionPad
{
    GCControllerAxisInput xAxis;
    GCControllerAxisInput yAxis;
    GCControllerButtonInput up;
    GCControllerButtonInput down;
    GCControllerButtonInput left;
    GCControllerButtonInput right;
};

// The basic profile: a direction pad, four face buttons and two shoulders.
struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
};

// The extended profile. Its later buttons are optional and read by key name.
class GCExtendedGamepad
{
public:
    GCControllerDirectionPad dpad;
    GCControllerDirectionPad leftThumbstick, rightThumbstick;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
    GCControllerButtonInput leftTrigger, rightTrigger;

    // "leftThumbstickButton", "rightThumbstickButton", "buttonMenu", "buttonOptions"; null for
    // another key or one the controller lacks.
    GCControllerButtonInput* valueForKey(std::string_view key);
    void setHasOptionalButtons(bool has) { m_HasOptionalButtons = has; }

private:
    bool m_HasOptionalButtons = true;
    std::array<GCControllerButtonInput, 4> m_Optional;
};

struct GCAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct GCQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct GCMotion
{
    GCAcceleration gravity;
    GCAcceleration userAcceleration;
    GCAcceleration rotationRate;
    GCQuaternion attitude;
    bool hasAttitudeAndRotationRate = false;
};

enum GCControllerProfile
{
    kGCProfileBasic,
    kGCProfileExtended,
};

class GCController
{
public:
    // The connected controllers, in connection order.
    static const std::vector<GCController*>& controllers();

    const std::string& vendorName() const { return m_VendorName; }
    bool isAttachedToDevice() const { return m_Attached; }
    // Null when the controller lacks the profile. An extended controller has no basic one.
    GCExtendedGamepad* extendedGamepad() { return m_Extended.get(); }
    GCGamepad* gamepad() { return m_Basic.get(); }
    GCMotion* motion() { return m_Motion.get(); }

    using PauseHandler = std::function<void(GCController*)>;
    const PauseHandler& controllerPausedHandler() const { return m_PauseHandler; }
    void setControllerPausedHandler(PauseHandler handler) { m_PauseHandler = std::move(handler); }

    // The pause button was pressed: the handler runs, when there is one.
    void pressPause();

    GCController(std::string vendorName, GCControllerProfile profile, bool attached, bool hasMotion);

private:
    std::string m_VendorName;
    bool m_Attached = false;
    std::unique_ptr<GCExtendedGamepad> m_Extended;
    std::unique_ptr<GCGamepad> m_Basic;
    std::unique_ptr<GCMotion> m_Motion;
    PauseHandler m_PauseHandler;
};

namespace gamecontroller
{
// Whether the framework can be loaded (yes unless a test or the shell says otherwise).
bool IsFrameworkPresent();
void SetFrameworkPresent(bool present);
// Connects a controller at the end of the list; returns it (owned by the list).
GCController* ConnectController(const std::string& vendorName, GCControllerProfile profile, bool attached = false,
                                bool hasMotion = false);
// False when index is not in the list.
bool DisconnectController(size_t index);
void DisconnectAll();
} // namespace gamecontroller
