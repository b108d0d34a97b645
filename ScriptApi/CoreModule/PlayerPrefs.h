#pragma once
// TevraEngine.PlayerPrefs: the script-side store of small persistent values (settings,
// statistics, ratings), each method forwarding to one internal call. A write the store refuses
// raises TevraEngine.PreferencesException; a missing key is no failure (getters answer the
// default).
#include <cstdint>
#include "Platform/ScriptRuntime/ClassLibrary.h"

namespace TevraEngine
{
// The message of every refused write.
inline constexpr const char* kPreferencesWriteFailedMessage = "Could not store preference value";

// Raised to the script when a preference could not be written. No fields of its own.
struct PreferencesException : osk::Exception
{
    OSK_CLASS(osk::Exception);
    static void Ctor(PreferencesException* self, osk::String* message);
};

struct PlayerPrefs : osk::Object
{
    OSK_CLASS(osk::Object);
    static void SetInt(osk::String* key, int32_t value);
    static void SetFloat(osk::String* key, float value);
    static void SetString(osk::String* key, osk::String* value);

    static int32_t GetInt(osk::String* key, int32_t defaultValue);
    static int32_t GetInt(osk::String* key);
    static float GetFloat(osk::String* key, float defaultValue);
    static float GetFloat(osk::String* key);
    static osk::String* GetString(osk::String* key, osk::String* defaultValue);
    static osk::String* GetString(osk::String* key);

    static bool HasKey(osk::String* key);
    static void DeleteKey(osk::String* key);
};
} // namespace TevraEngine
