/*
 * Reads and writes a component's enabled flag for scripts; the receiver is resolved first, and
 * GetNativeObjectOrThrow raises when it has no native object.
 */
#include "Runtime/Export/Scripting/BehaviourBindings.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"

ScriptingBool Behaviour_get_enabled(osk::Object* self)
{
    return ScriptingObjectArgument<Component>(self).GetNativeObjectOrThrow()->GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(osk::Object* self, ScriptingBool value)
{
    ScriptingObjectArgument<Component>(self).GetNativeObjectOrThrow()->SetEnabled(value != 0);
}
