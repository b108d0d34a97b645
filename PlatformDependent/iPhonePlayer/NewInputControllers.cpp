/*
 * Mirrors the connected game controllers into the backend. Poll first runs Rescan, which matches
 * m_Known against the framework's list and connects or disconnects devices, then ReadElements
 * compares each controller with the values last sent and passes on only the differences. The pause
 * button isn't polled: it arrives through a handler that Rescan installs and the destructor takes
 * out again.
 */
#include "PlatformDependent/iPhonePlayer/NewInputControllers.h"
#include <algorithm>
#include "Platform/GameController/GCController.h"
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"

namespace
{
// Pairs a framework button with its index in the backend's controller state.
struct ButtonRead
{
    int index;
    const GCControllerButtonInput* input;
};
} // namespace

// Must run while the backend is alive, since it disconnects every device there. The installed
// pause handlers hold a plain pointer to the backend, so they can't be left on controllers that
// outlive it.
NewInputControllers::~NewInputControllers()
{
    const std::vector<GCController*>& connected = GCController::controllers();
    for (Known& known : m_Known)
    {
        // Controllers that stay get their own pause handler back.
        if (std::find(connected.begin(), connected.end(), known.controller) != connected.end())
            known.controller->setControllerPausedHandler(known.previousPauseHandler);
        m_Backend.DisconnectController(known.deviceId);
    }
}

// Gives 0 for a controller that isn't registered.
uint32_t NewInputControllers::GetDeviceId(const GCController* controller) const
{
    for (const Known& known : m_Known)
        if (known.controller == controller)
            return known.deviceId;
    return 0;
}

// Marks every entry as gone, marks again those the framework still lists, and removes the rest.
// Without the framework nothing is marked, so all entries are removed.
void NewInputControllers::Rescan()
{
    for (Known& known : m_Known)
        known.connected = false;
    if (gamecontroller::IsFrameworkPresent())
    {
        for (GCController* controller : GCController::controllers())
        {
            auto found = std::find_if(m_Known.begin(), m_Known.end(),
                                      [&](const Known& k) { return k.controller == controller; });
            if (found != m_Known.end())
            {
                found->connected = true;
                continue;
            }
            Known known;
            known.controller = controller;
            known.deviceId =
                m_Backend.ConnectController(controller->vendorName(), controller->extendedGamepad() != nullptr);
            // A refused controller isn't remembered, so the next Poll tries to register it again.
            if (known.deviceId == 0)
                continue;
            known.connected = true;
            // Keep whatever pause handler the shell installed and report the press as well.
            GCController::PauseHandler previous = controller->controllerPausedHandler();
            known.previousPauseHandler = previous;
            // The handler captures the backend pointer and the ID by value, because known is a
            // local that ends with this pass of the loop.
            NewInputBackend* backend = &m_Backend;
            const uint32_t id = known.deviceId;
            controller->setControllerPausedHandler(
                [previous, backend, id](GCController* c)
                {
                    if (previous)
                        previous(c);
                    backend->OnControllerPaused(id);
                });
            m_Known.push_back(known);
        }
    }
    for (auto it = m_Known.begin(); it != m_Known.end();)
    {
        if (it->connected)
        {
            ++it;
            continue;
        }
        m_Backend.DisconnectController(it->deviceId);
        // erase returns the next entry, so the iterator isn't advanced again.
        it = m_Known.erase(it);
    }
}

void NewInputControllers::ReadElements(Known& known)
{
    GCController& controller = *known.controller;
    std::vector<ButtonRead> buttons;
    // Starts from the last values sent, so a controller without thumbsticks shows no axis change
    // below.
    float axes[4] = {known.axes[0], known.axes[1], known.axes[2], known.axes[3]};
    // The extended profile is tried first; the basic one has no triggers or thumbsticks, so
    // indices 4, 5, 8 and 9 are left out there.
    if (GCExtendedGamepad* pad = controller.extendedGamepad())
    {
        buttons = {{0, &pad->dpad.up},      {1, &pad->dpad.down},     {2, &pad->dpad.left},   {3, &pad->dpad.right},
                   {6, &pad->leftShoulder}, {7, &pad->rightShoulder}, {8, &pad->leftTrigger}, {9, &pad->rightTrigger},
                   {10, &pad->buttonX},     {11, &pad->buttonY},      {12, &pad->buttonA},    {13, &pad->buttonB}};
        // Thumbstick buttons are optional, hence the lookup by key and the null check.
        if (const GCControllerButtonInput* left = pad->valueForKey("leftThumbstickButton"))
            buttons.push_back({4, left});
        if (const GCControllerButtonInput* right = pad->valueForKey("rightThumbstickButton"))
            buttons.push_back({5, right});
        axes[0] = pad->leftThumbstick.xAxis.value();
        axes[1] = pad->leftThumbstick.yAxis.value();
        axes[2] = pad->rightThumbstick.xAxis.value();
        axes[3] = pad->rightThumbstick.yAxis.value();
    }
    else if (GCGamepad* pad = controller.gamepad())
    {
        buttons = {{0, &pad->dpad.up},      {1, &pad->dpad.down},     {2, &pad->dpad.left}, {3, &pad->dpad.right},
                   {6, &pad->leftShoulder}, {7, &pad->rightShoulder}, {10, &pad->buttonX},  {11, &pad->buttonY},
                   {12, &pad->buttonA},     {13, &pad->buttonB}};
    }
    for (const ButtonRead& read : buttons)
    {
        const bool pressed = read.input->isPressed();
        const float value = read.input->value();
        // Both are compared because an analogue button can change its value, say from 0.6 to 0.7,
        // while it stays pressed.
        if (pressed == known.pressed[read.index] && value == known.buttons[read.index])
            continue;
        known.pressed[read.index] = pressed;
        known.buttons[read.index] = value;
        m_Backend.SetControllerButton(known.deviceId, read.index, pressed, value);
    }
    for (int axis = 0; axis < 4; ++axis)
    {
        if (axes[axis] == known.axes[axis])
            continue;
        known.axes[axis] = axes[axis];
        m_Backend.SetControllerAxis(known.deviceId, axis, axes[axis]);
    }
}

void NewInputControllers::Poll()
{
    // Rescan must come first: it drops controllers that have left, whose pointers ReadElements
    // would otherwise dereference.
    Rescan();
    for (Known& known : m_Known)
        ReadElements(known);
}
