#pragma once
// Internal-call bodies of TevraEngine.PlayerPrefs over the player's preference store. Keys and
// values are required text (a null string is the empty one). The setters answer whether the
// value reached the disk, so that the script side can raise on a refused write.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

int32_t PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value);
int32_t PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value);
int32_t PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value);
int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue);
float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue);
ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
int32_t PlayerPrefs_HasKey(ScriptingStringPtr key);
void PlayerPrefs_DeleteKey(ScriptingStringPtr key);
