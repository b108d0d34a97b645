/*
 * Derives a mouse from the published touches and reports it to the input manager and the GUI.
 * Update sets the button keys from the number of active touches and the position from their mean,
 * then queues GUI events by comparing this frame with the state remembered from the last one. It
 * therefore has to run once per frame, after the touches are published. SendGUIEventsFromTouches
 * is a separate, stateless path that converts raw touches one by one.
 */
#include "PlatformDependent/iPhonePlayer/TouchMouseSimulation.h"
#include <algorithm>
#include <cfloat>
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIView.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/GUIInputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

// Afterwards no button counts as held, and the next mouse delta is measured from the origin.
void TouchMouseSimulation::Reset()
{
    m_PreviousActiveCount = 0;
    m_PreviousPosition = Vector2f(0.0f, 0.0f);
    m_PreviousPressed[0] = m_PreviousPressed[1] = false;
}

void TouchMouseSimulation::Update(TouchInput& touches, InputManager* input, GUIEventManager& gui)
{
    if (!input)
        return;
    const int active = touches.GetActiveTouchCount();
    bool pressed[3];
    for (int i = 0; i < 3; ++i)
    {
        // Filled in even when simulation is off, because the GUI events below depend on it while
        // the keys do not.
        pressed[i] = i < active;
        if (!input->GetSimulateMouseWithTouches())
            continue;
        // Only buttons held in the last frame are released, so other sources of these keys are
        // left alone. Going from two touches to one sets button 0, releases button 1 and does not
        // touch button 2.
        if (pressed[i])
            input->SetKeyState(kMouseButtonKeyBase + i, true);
        else if (i < m_PreviousActiveCount)
            input->SetKeyState(kMouseButtonKeyBase + i, false);
    }
    m_PreviousActiveCount = active;

    // The mean of the published touches; indirect touches count toward the divisor only.
    // Cancelled touches count toward neither, so a cancel never moves the mouse.
    const int count = touches.GetTouchCount();
    Vector2f sum(0.0f, 0.0f);
    int divisor = 0;
    for (int i = 0; i < count; ++i)
    {
        Touch t;
        touches.GetTouch(i, t);
        if (t.phase == kTouchCancelled)
            continue;
        ++divisor;
        if (t.type == UITouchTypeIndirect)
            continue;
        sum.x += t.position.x;
        sum.y += t.position.y;
    }
    // With nothing to average, the position stays where it was. Ended touches do count, so a
    // release happens where the finger lifted.
    if (divisor > 0)
    {
        const Vector2f position(sum.x / divisor, sum.y / divisor);
        input->SetMousePosition(position);
        input->SetMouseDelta(
            Vector4f(position.x - m_PreviousPosition.x, position.y - m_PreviousPosition.y, 0.0f, 0.0f));
        m_PreviousPosition = position;
    }
    SendSimulatedMouseEvents(touches, *input, gui, pressed);
}

GUIInputEvent TouchMouseSimulation::FillMouseEventFromInput(const TouchInput& touches, const InputManager& input) const
{
    GUIInputEvent event;
    const Vector2f position = input.GetMousePosition();
    // The input manager counts y from the bottom and the GUI from the top: on a 1334 pixel screen,
    // 934 becomes 400.
    event.mousePosition = Vector2f(position.x, touches.GetScreenSize().y - position.y);
    const Vector4f& delta = input.GetMouseDelta();
    event.delta = Vector2f(delta.x, delta.y);
    event.pressure = 1.0f;
    // At least one click, or the highest tap count among the touches looked at, so a double tap
    // arrives as a click count of 2.
    int clicks = 1;
    const int active = touches.GetActiveTouchCount();
    for (int i = 0; i < active; ++i)
    {
        Touch t;
        if (touches.GetTouch(i, t))
            clicks = std::max(clicks, static_cast<int>(t.tapCount));
    }
    event.clickCount = clicks;
    return event;
}

void TouchMouseSimulation::SendSimulatedMouseEvents(const TouchInput& touches, const InputManager& input,
                                                    GUIEventManager& gui, const bool pressed[3])
{
    const Vector4f& d = input.GetMouseDelta();
    // Compares the squared length, so movements of up to 0.001 pixels send nothing. The move is
    // queued before the button changes, so the GUI knows the new place when a press arrives.
    if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w > 1e-6f)
    {
        GUIInputEvent event = FillMouseEventFromInput(touches, input);
        event.type = GUIInputEvent::kMouseMove;
        event.button = 0;
        // A drag needs the button held in both frames; in the frame of the press itself the
        // movement is still a plain move. If both buttons are held, the drag is reported for
        // button 1.
        if (pressed[0] && m_PreviousPressed[0])
            event.type = GUIInputEvent::kMouseDrag;
        if (pressed[1] && m_PreviousPressed[1])
        {
            event.type = GUIInputEvent::kMouseDrag;
            event.button = 1;
        }
        gui.QueueEvent(event);
    }
    // Two buttons are reported to the GUI; a third touch changes only its key state.
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == m_PreviousPressed[button])
            continue;
        SendMouseButtonEvent(touches, input, gui, button, pressed[button]);
        m_PreviousPressed[button] = pressed[button];
    }
}

void TouchMouseSimulation::SendMouseButtonEvent(const TouchInput& touches, const InputManager& input,
                                                GUIEventManager& gui, int button, bool down)
{
    GUIInputEvent event = FillMouseEventFromInput(touches, input);
    event.button = button;
    event.type = down ? GUIInputEvent::kMouseDown : GUIInputEvent::kMouseUp;
    gui.QueueEvent(event);
    if (!down)
    {
        // After a release the pointer leaves: a second release far outside every control.
        GUIInputEvent away;
        away.type = GUIInputEvent::kMouseUp;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        gui.QueueEvent(away);
    }
}

// Needs no earlier frame: a touch's phase alone picks the event type, and the delta is sent as
// zero. Null and stationary touches queue nothing.
void TouchMouseSimulation::SendGUIEventsFromTouches(TouchInput& touches, const TouchSet& changed, GUIEventManager& gui)
{
    const float screenHeight = touches.GetScreenSize().y;
    for (const std::shared_ptr<UITouch>& touch : changed)
    {
        if (!touch)
            continue;
        GUIInputEvent event;
        switch (touch->phase())
        {
            case UITouchPhaseBegan:
                event.type = GUIInputEvent::kMouseDown;
                event.clickCount = 1;
                break;
            case UITouchPhaseEnded:
            case UITouchPhaseCancelled:
                event.type = GUIInputEvent::kMouseUp;
                event.clickCount = 1;
                break;
            case UITouchPhaseMoved: event.type = GUIInputEvent::kMouseDrag; break;
            // This continues the loop over the touches, so the rest of the body is skipped.
            default: continue;
        }
        const UIView* measure = touches.GetMainView() ? touches.GetMainView() : touch->view();
        const CGPoint location = touch->locationInView(touch->view());
        const Vector2f position = touches.ViewPointToScreen(location.x, location.y, measure);
        event.button = 0;
        // ViewPointToScreen counts from the bottom, so y is turned back for the GUI: 1334 - 1134 =
        // 200.
        event.mousePosition = Vector2f(position.x, screenHeight - position.y);
        event.delta = Vector2f(0.0f, 0.0f);
        // The measured force is used for a stylus or a screen that senses force; other touches
        // report full pressure.
        event.pressure = touch->type() == UITouchTypeStylus || touches.IsForceTouchCapable()
                             ? static_cast<float>(touch->force())
                             : 1.0f;
        gui.QueueEvent(event);
    }
}
