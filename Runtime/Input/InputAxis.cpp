/*
 * Computes an axis's smoothed value and its unsmoothed rawValue from the input manager's state.
 * Update picks one of three sources by type: buttons move the value gradually over time, while
 * mouse and joystick axes replace it each frame. Only the button path builds on the previous
 * value, so it needs one call per frame with that frame's dt.
 */
#include "Runtime/Input/InputAxis.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Input/InputManager.h"

uint32_t HashAxisName(const char* bytes, size_t length)
{
    // The same 32-bit FNV-1a as the common strings.
    return CommonStringTable::Hash(bytes, length);
}

void InputAxis::SetName(const core::string& name)
{
    m_Name = name;
    // The cached hash has to follow each name change, or lookups that compare hashes first would
    // miss the axis.
    RecomputeNameHash();
}

void InputAxis::ApplyGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    // The clamp stops the value from crossing 0: at 0.2 with gravity 3 and dt 0.1, the step of 0.3
    // ends at 0, not at -0.1.
    if (value > 0.0f)
        value = std::max(0.0f, value - gravity * dt);
    else if (value < 0.0f)
        value = std::min(0.0f, value + gravity * dt);
}

namespace
{
// Code 0 is "no button": a key 0 that went down presses no axis that lacks a button.
bool Pressed(const InputManager& input, int code)
{
    return code != 0 && (input.GetKey(code) || input.GetKeyDown(code));
}
} // namespace

void InputAxis::Update(const InputManager& input, float dt)
{
    // The value kept between frames is the one before the output negation.
    if (invert)
        value = -value;

    switch (type)
    {
        case kKeyOrMouseButton:
        {
            const bool pos = Pressed(input, positiveButton) || Pressed(input, altPositiveButton);
            const bool neg = Pressed(input, negativeButton) || Pressed(input, altNegativeButton);
            rawValue = 0.0f;
            // Opposite buttons cancel in rawValue, but the value holds where it is: neither
            // sensitivity nor gravity applies.
            if (pos && neg)
                break;
            if (pos)
            {
                // With snap, a reversal spends this frame going to 0 and starts to climb on the
                // next one.
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    value += dt * sensitivity;
                    // While still on the opposite side, gravity helps the reversal. From -0.5 with
                    // dt 0.1 and both rates 3, the value goes to -0.2 and then to 0.1.
                    if (value < 0.0f)
                        value += dt * gravity;
                }
                value = std::min(value, 1.0f);
                rawValue = 1.0f;
            }
            else if (neg)
            {
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= dt * sensitivity;
                    if (value > 0.0f)
                        value -= dt * gravity;
                }
                value = std::max(value, -1.0f);
                rawValue = -1.0f;
            }
            else
                ApplyGravity(dt);
            break;
        }
        case kMouseMovement:
        {
            const Vector4f& delta = input.GetMouseDelta();
            const float c = axis == 0 ? delta.x : axis == 1 ? delta.y : axis == 3 ? delta.z : delta.w;
            rawValue = c;
            // Mouse movement is already an amount per frame, so it is neither scaled by dt nor
            // limited to -1..1.
            value = c * sensitivity;
            break;
        }
        case kJoystickAxis:
        {
            const float r = input.GetJoystickAxis(joyNum, axis);
            rawValue = r;
            // Sensitivity applies before the dead zone, so a higher one also shrinks the stick
            // range that reads as 0. rawValue skips both.
            const float v = r * sensitivity;
            if (v > 1.0f)
                value = 1.0f;
            else if (v < -1.0f)
                value = -1.0f;
            else if (-dead < v && v < dead)
                value = 0.0f;
            else if (dead >= 1.0f)
                value = std::copysign(1.0f, v); // a dead zone of the whole range: no 0/0
            else
                value = std::copysign((std::fabs(v) - dead) / (1.0f - dead), v);
            break;
        }
        default: break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}
