/*
 * Switches a component on or off, raising when the script object has no native one; any nonzero
 * value enables.
 */
#include "Runtime/Export/BehaviourBindings.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"

void Behaviour_set_enabled(osk::Object* self, ScriptingBool value)
{
    ScriptingObjectArgument<Component>(self).GetNativeObjectOrThrow()->SetEnabled(value != 0);
}
