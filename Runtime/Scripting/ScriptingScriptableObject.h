#pragma once
// Creating scriptable objects for scripts: a native scripted object without a game object that
// hosts an instance of a script class derived from TevraEngine.ScriptableObject. Scripts reach
// it two ways: ScriptableObject.CreateInstance (the native object first, then a new instance
// bound to it) and the script constructor of a class created with "new" (the instance first,
// warned about, then a native object bound to it).
//
//   ScriptingObjectPtr settings = Scripting::CreateScriptableObjectFromType(type, true);
//
// Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
// A new instance of the type's class bound to a new registered native object; with the flag, the
// object is reset and awakened. Null for a null type and for a class that cannot be instantiated
// (abstract, or derived from neither script base; the reason is logged).
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemTypeInstance, bool applyDefaultsAndReset);
// For an instance under construction: nothing when it is bound already; otherwise the warning
// that it must be made with CreateInstance, then a new native object bound to it, reset and
// awakened.
void CreateScriptableObjectForScriptObject(ScriptingObjectPtr object);
} // namespace Scripting
