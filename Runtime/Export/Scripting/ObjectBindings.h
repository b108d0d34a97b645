/*
 * Declares free functions that take and return script-side object, array and string pointers next
 * to plain numbers. The script types are only forward-declared, since the signatures need nothing
 * but pointers to them.
 */
#pragma once
// Internal-call bodies of TevraEngine.Object: destruction, search, cloning, names, hide flags and
// instance IDs.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct Array;
struct String;
} // namespace osk

void Object_Destroy(osk::Object* object, float delay);
void Object_DestroyImmediate(osk::Object* object, ScriptingBool allowDestroyingAssets);
osk::Array* Object_FindObjectsOfType(osk::Object* type);
void Object_DontDestroyOnLoad(osk::Object* target);
void Object_set_hideFlags(osk::Object* self, int32_t hideFlags);
int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject();
osk::Object* Object_Internal_CloneSingle(osk::Object* source);
// Position and rotation arrive as untyped addresses, so the compiler cannot catch a caller that
// passes the wrong value type.
osk::Object* Object_Internal_InstantiateSingle_Injected(osk::Object* source, const void* position,
                                                        const void* rotation);
osk::String* Object_ToString(osk::Object* object);
osk::String* Object_GetName(osk::Object* object);
void Object_SetName(osk::Object* object, osk::String* name);
osk::Object* Object_FindObjectFromInstanceID(int32_t instanceID);
