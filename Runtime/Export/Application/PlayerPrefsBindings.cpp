/*
 * Carries preference reads and writes between script strings and the native store. Each string
 * argument goes through RequiredText, which gives the store an engine string independent of script
 * memory, and booleans return as 1 or 0.
 */
#include "Runtime/Export/Application/PlayerPrefsBindings.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The text of a required-text argument as an engine string of its own.
core::string RequiredText(ScriptingStringPtr argument)
{
    ScriptingStringMarshaller text;
    text.Init(argument);
    // Has to come before GetString, which reads the marshalled text.
    text.EnsureMarshalled();
    const core::string& marshalled = text.GetString();
    // The copy is built from pointer and size under kMemString, and it outlives the local
    // marshaller that the reference points into.
    return core::string(marshalled.c_str(), marshalled.size(), kMemString);
}
} // namespace

ScriptingBool PlayerPrefs_TrySetInt(osk::String* key, int32_t value)
{
    return PlayerPrefs::SetInt(RequiredText(key), value) ? 1 : 0;
}

ScriptingBool PlayerPrefs_TrySetFloat(osk::String* key, float value)
{
    return PlayerPrefs::SetFloat(RequiredText(key), value) ? 1 : 0;
}

// Key and value are marshalled separately, so either may be null and is then stored as empty text.
ScriptingBool PlayerPrefs_TrySetSetString(osk::String* key, osk::String* value)
{
    return PlayerPrefs::SetString(RequiredText(key), RequiredText(value)) ? 1 : 0;
}

int32_t PlayerPrefs_GetInt(osk::String* key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(RequiredText(key), defaultValue);
}

float PlayerPrefs_GetFloat(osk::String* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(RequiredText(key), defaultValue);
}

// The default passes through RequiredText as well, so a null default comes back as an empty
// string, not as null. The result is a newly made script string, even when it equals the default.
osk::String* PlayerPrefs_GetString(osk::String* key, osk::String* defaultValue)
{
    const core::string text = PlayerPrefs::GetString(RequiredText(key), RequiredText(defaultValue));
    return Scripting::NewStringUtf8WithLength(text.c_str(), static_cast<int32_t>(text.size())).Get();
}

ScriptingBool PlayerPrefs_HasKey(osk::String* key)
{
    return PlayerPrefs::HasKey(RequiredText(key)) ? 1 : 0;
}

void PlayerPrefs_DeleteKey(osk::String* key)
{
    PlayerPrefs::DeleteKey(RequiredText(key));
}
