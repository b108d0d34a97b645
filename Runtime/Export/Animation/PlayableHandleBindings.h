#pragma once
// Internal-call bodies of TevraEngine.Playables.PlayableHandle: the handle (an HPlayable) passed
// by address, as an untyped pointer so that both sides of the call name one function type.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

ScriptingBool PlayableHandle_IsValid_Injected(void* self);
// Raises the exception the query sets (a null or invalid handle).
osk::Object* PlayableHandle_GetPlayableType_Injected(void* self);
