#pragma once
// Internal-call bodies of TevraEngine.PlayerPrefs over the player's preference store. Keys and
// values are required text (a null string is the empty one). The setters answer whether the
// value reached the disk, so that the script side can raise on a refused write.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct String;
}

ScriptingBool PlayerPrefs_TrySetInt(osk::String* key, int32_t value);
ScriptingBool PlayerPrefs_TrySetFloat(osk::String* key, float value);
ScriptingBool PlayerPrefs_TrySetSetString(osk::String* key, osk::String* value);
int32_t PlayerPrefs_GetInt(osk::String* key, int32_t defaultValue);
float PlayerPrefs_GetFloat(osk::String* key, float defaultValue);
osk::String* PlayerPrefs_GetString(osk::String* key, osk::String* defaultValue);
ScriptingBool PlayerPrefs_HasKey(osk::String* key);
void PlayerPrefs_DeleteKey(osk::String* key);
