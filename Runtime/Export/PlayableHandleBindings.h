#pragma once
// Internal-call bodies of TevraEngine.Playables.PlayableHandle: the handle passed by address.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

struct HPlayable;
namespace osk
{
struct Object;
}

ScriptingBool PlayableHandle_IsValid_Injected(HPlayable* self);
// Raises the exception the query sets (a null or invalid handle).
osk::Object* PlayableHandle_GetPlayableType_Injected(HPlayable* self);
