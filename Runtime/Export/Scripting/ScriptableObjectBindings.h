#pragma once
// Internal-call bodies of TevraEngine.ScriptableObject: binding an instance made with "new", and
// creating an instance of a script type.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

void ScriptableObject_CreateScriptableObject(osk::Object* self);
// Null for a null type or a class that cannot be instantiated.
osk::Object* ScriptableObject_CreateScriptableObjectInstanceFromType(osk::Object* type,
                                                                     ScriptingBool applyDefaultsAndReset);
