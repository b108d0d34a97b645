#pragma once
// The mouse that touches stand in for. The first three active touches hold mouse buttons 0..2
// (when the input manager asks for it), the published touches' mean position is the mouse
// position, and the immediate-mode GUI gets the matching mouse moves, drags, presses and
// releases. With legacy touch tracking off, touches go to the GUI as mouse events directly.
// Main thread only.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Math/Vector2.h"

class InputManager;
class GUIEventManager;
struct GUIInputEvent;

class TouchMouseSimulation
{
public:
    // Runs at the end of every touch frame; a null input manager changes nothing.
    void Update(TouchInput& touches, InputManager* input, GUIEventManager& gui);
    void Reset();

    // One UIKit event's touches as GUI mouse events (legacy tracking off).
    static void SendGUIEventsFromTouches(TouchInput& touches, const TouchSet& changed, GUIEventManager& gui);

private:
    void SendSimulatedMouseEvents(const TouchInput& touches, const InputManager& input, GUIEventManager& gui,
                                  const bool pressed[3]);
    void SendMouseButtonEvent(const TouchInput& touches, const InputManager& input, GUIEventManager& gui, int button,
                              bool down);
    GUIInputEvent FillMouseEventFromInput(const TouchInput& touches, const InputManager& input) const;

    int m_PreviousActiveCount = 0;
    Vector2f m_PreviousPosition{0.0f, 0.0f};
    bool m_PreviousPressed[2] = {false, false};
};
