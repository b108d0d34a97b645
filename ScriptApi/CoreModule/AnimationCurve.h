#pragma once
// TevraEngine.Keyframe, one key of a curve, and TevraEngine.AnimationCurve, a script object that
// owns an engine curve through its native pointer: made by its constructors from keys, compared
// by content, and released by its finaliser.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// The value data of a key, in the engine's stored order.
struct Keyframe
{
    OSK_STRUCT;
    float time;
    float value;
    float inSlope;
    float outSlope;
    int32_t weightedMode;
    float inWeight;
    float outWeight;
};
static_assert(sizeof(Keyframe) == 28, "a key is 28 bytes, as the engine keeps it");

struct AnimationCurve : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_Ptr; // the engine curve

    // The curve of the keys (a TevraEngine.Keyframe array, null for none).
    static void CtorWithKeys(AnimationCurve* self, osk::Array* keys);
    static void Ctor(AnimationCurve* self);
    static intptr_t Internal_Create(osk::Array* keys);
    static void Internal_Destroy(intptr_t ptr);
    // Whether the engine finds this curve equal to the one behind the pointer.
    static bool Internal_Equals(AnimationCurve* self, intptr_t other);
    // False for null and for objects of another runtime type; else the typed form.
    static bool Equals(AnimationCurve* self, osk::Object* other);
    // False for null; true for the same object or the same engine curve; else the engine's
    // comparison of the two curves.
    static bool EqualsCurve(AnimationCurve* self, AnimationCurve* other);
    // The curve's value at the time: a one-key curve gives that key's value at every time, a
    // curve without keys 0.
    static float Evaluate(AnimationCurve* self, float time);
    // The number of keys.
    static int32_t get_length(AnimationCurve* self);
    // The low 32 bits of the native pointer.
    static int32_t GetHashCode(AnimationCurve* self);
    // The finaliser: releases the engine curve.
    static void Finalize(osk::Object* self);
};
} // namespace TevraEngine
