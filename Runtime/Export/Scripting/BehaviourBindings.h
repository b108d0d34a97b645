#pragma once
// Internal-call body of TevraEngine.Behaviour: enabling and disabling.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

ScriptingBool Behaviour_get_enabled(osk::Object* self);
void Behaviour_set_enabled(osk::Object* self, ScriptingBool value);
