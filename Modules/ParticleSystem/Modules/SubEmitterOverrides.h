#pragma once
// The start values a parent particle hands to the particles its sub-emitter emits: multipliers
// of the colour, size and lifetime, added rotation, the axis of rotation, a curve time shared by
// the whole emission (+infinity: each particle uses its own), and the parent's seed. The
// neutral block changes nothing.
#include <cmath>
#include <cstdint>
#include "Runtime/Math/Vector3.h"

struct SubEmitterOverrides
{
    uint32_t color = 0xFFFFFFFFu; // r, g, b, a bytes
    Vector3f size{1.0f, 1.0f, 1.0f};
    Vector3f rotation{0.0f, 0.0f, 0.0f};
    Vector3f axisOfRotation{0.0f, 0.0f, 1.0f};
    float lifetime = 1.0f;
    float curveTime = INFINITY;
    uint32_t parentSeed = 0;
};
