#pragma once
// One input event for the immediate-mode GUI: a mouse press, release, move or drag, or a key
// going down or up. A fresh event has type "none" and every value 0.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Vector2.h"

struct GUIInputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kNone = 11
    };

    int type = kNone;
    Vector2f mousePosition{0.0f, 0.0f};
    Vector2f delta{0.0f, 0.0f};
    int button = 0;
    int modifiers = 0;
    float pressure = 0.0f;
    int clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    core::string commandName;
};
