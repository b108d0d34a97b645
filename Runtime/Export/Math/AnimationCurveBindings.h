#pragma once
// Internal-call bodies of TevraEngine.AnimationCurve: the native curve that a script curve owns,
// made from script keyframes, compared by content and freed from the script finaliser (on the
// main thread: ScriptingNativeRelease.h).
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Array;
struct Object;
} // namespace osk

// A new curve of the keys (null or empty: no keys); its address.
void* AnimationCurve_Internal_Create(osk::Array* keys);
// Frees the curve behind the pointer; null is ignored.
void AnimationCurve_Internal_Destroy(void* curve);
// True for the same record, false when other is null, else whether the two curves are equal;
// a receiver without a curve raises ArgumentNullException for "_tevra_self".
ScriptingBool AnimationCurve_Internal_Equals(osk::Object* self, void* other);
// The curve's value at the time (a one-key curve gives that key's value at every time; no keys
// give 0); a receiver without a curve raises ArgumentNullException for "_tevra_self".
float AnimationCurve_Evaluate(osk::Object* self, float time);
// The number of keys, checked the same way.
int32_t AnimationCurve_get_length(osk::Object* self);
