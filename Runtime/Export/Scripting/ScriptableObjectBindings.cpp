/*
 * Passes both script-side ways of making a scriptable object on to Scripting, converting only the
 * flag and the returned pointer.
 */
#include "Runtime/Export/Scripting/ScriptableObjectBindings.h"
#include "Runtime/Scripting/ScriptingScriptableObject.h"

void ScriptableObject_CreateScriptableObject(osk::Object* self)
{
    Scripting::CreateScriptableObjectForScriptObject(self);
}

osk::Object* ScriptableObject_CreateScriptableObjectInstanceFromType(osk::Object* type,
                                                                     ScriptingBool applyDefaultsAndReset)
{
    return Scripting::CreateScriptableObjectFromType(type, applyDefaultsAndReset != 0).Get();
}
