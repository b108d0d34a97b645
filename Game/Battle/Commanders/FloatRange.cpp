/*
 * Draws, interpolates, tests and clamps values against two bounds, which are stored as given
 * without being put in order. Step is the one operation with memory: it keeps its progress in the
 * range object, so two users stepping the same range would move each other's value.
 */
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
void FloatRange::Ctor(float minimum, float maximum)
{
    min = minimum;
    max = maximum;
    elapsed = 0.0f;
}

FloatRange* FloatRange::New(float minimum, float maximum)
{
    auto* range = static_cast<FloatRange*>(osk::AllocateObject(GetClass()));
    range->Ctor(minimum, maximum);
    return range;
}

float FloatRange::RandomValue()
{
    return TevraEngine::Random::Range(min, max);
}

float FloatRange::Lerp(float t)
{
    return NavUtility::LerpClamped(min, max, t);
}

bool FloatRange::Contains(float x)
{
    // If min lies above max, no value passes.
    return min <= x && x <= max;
}

float FloatRange::Clamp(float x)
{
    return TevraEngine::Mathf::ClampFloat(x, min, max);
}

float FloatRange::Step(FloatRange* range, int32_t direction, float dt, float duration)
{
    // A direction of 0 runs back just like a negative one.
    if (direction > 0)
        range->elapsed += dt;
    else
        range->elapsed -= dt;
    if (range->elapsed >= duration)
    {
        range->elapsed = duration;
        return range->max;
    }
    if (range->elapsed <= 0.0f)
    {
        range->elapsed = 0.0f;
        return range->min;
    }
    // The end checks above leave elapsed strictly between 0 and duration, so the division is
    // sound. From 2 to 4 over 1 second, elapsed 0.5 plus dt 0.25 gives 0.75 and returns 3.5.
    return NavUtility::LerpClamped(range->min, range->max, range->elapsed / duration);
}

OSK_DEFINE_CLASS(FloatRange, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(min);
    OSK_FIELD(max);
    OSK_FIELD(elapsed, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor, "min", "max");
    OSK_METHOD(New, "min", "max");
    OSK_METHOD(RandomValue);
    OSK_METHOD(Lerp, "t");
    OSK_METHOD(Contains, "x");
    OSK_METHOD(Clamp, "x");
    OSK_METHOD(Step, "range", "direction", "dt", "duration");
}
} // namespace Game
