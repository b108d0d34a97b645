#pragma once
// The native gradient that a script gradient owns: made with the default keys, compared by
// content, freed from the script side (on the main thread: ScriptingNativeRelease.h), and the
// internal-call bodies of TevraEngine.Gradient over them.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

class Gradient;
namespace osk
{
struct Object;
}

namespace GradientScripting
{
// A new default gradient: two white colour keys and two alpha keys at times 0 and 65535.
Gradient* Init();
// Frees the gradient; null is ignored.
void Cleanup(Gradient* gradient);
// True for the same gradient, false when either is null, else whether mode, key counts, key
// times and key values are equal.
bool Equals(const Gradient* a, const Gradient* b);
} // namespace GradientScripting

void* Gradient_Init();
// The receiver's gradient, freed; a receiver without one raises ArgumentNullException for
// "_tevra_self".
void Gradient_Cleanup(osk::Object* self);
ScriptingBool Gradient_Internal_Equals(osk::Object* self, void* other);
