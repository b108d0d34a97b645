#pragma once
// Game.FloatRange: a minimum and a maximum held as a setting: random values between them (from
// the engine's seeded random), clamped interpolation, containment and clamping, and Step, which
// runs a value from min to max over a duration and back.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct FloatRange : osk::Object
{
    OSK_CLASS(osk::Object);

    float min;
    float max;
    float elapsed; // Step's position in its duration

    void Ctor(float minimum, float maximum);
    static FloatRange* New(float minimum, float maximum);

    float RandomValue();
    // min below t = 0, max above t = 1.
    float Lerp(float t);
    // Both ends included.
    bool Contains(float x);
    float Clamp(float x);
    // Moves elapsed by dt forward (direction > 0) or back, held within 0..duration, and returns
    // the value at that point; min or max at the ends (a duration that is not positive jumps
    // straight to the end the direction leads to).
    static float Step(FloatRange* range, int32_t direction, float dt, float duration);
};
} // namespace Game
