/*
 * Reads and writes typed preferences through the standard user defaults. Every access maps its key
 * with StoreKey first, and the reads share Lookup, after which each typed getter checks the kind
 * of value found and falls back to the caller's default on a mismatch. The node at the end gives
 * the quality settings two hooks that load and store the chosen level through the same functions.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include <cstring>
#include <string>
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
std::string StoreKey(const core::string& key)
{
    std::string mapped(key.c_str(), key.size());
    for (char& c : mapped)
    {
        // Replacing single bytes is fine in UTF-8, since the byte of "@" never occurs inside a
        // multi-byte character.
        if (c == '@')
            c = '_';
    }
    return mapped;
}

bool Lookup(const core::string& key, NSPropertyListValue& value)
{
    return NSUserDefaults::standardUserDefaults()->valueForKey(StoreKey(key).c_str(), value);
}
} // namespace

core::string MakePrefsKey(const core::string& key)
{
    const std::string mapped = StoreKey(key);
    return core::string(mapped.data(), mapped.size(), kMemString);
}

namespace PlayerPrefs
{
bool SetInt(const core::string& key, int value)
{
    return NSUserDefaults::standardUserDefaults()->setInteger(value, StoreKey(key).c_str());
}

bool SetFloat(const core::string& key, float value)
{
    return NSUserDefaults::standardUserDefaults()->setFloat(value, StoreKey(key).c_str());
}

bool SetString(const core::string& key, const core::string& value)
{
    return NSUserDefaults::standardUserDefaults()->setObject(std::string(value.c_str(), value.size()),
                                                             StoreKey(key).c_str());
}

int GetInt(const core::string& key, int defaultValue)
{
    NSPropertyListValue value;
    if (!Lookup(key, value))
        return defaultValue;
    // The signed and unsigned char, int, short, long and long-long number codes.
    const char* type = value.objCType();
    // A number with a floating-point code is not converted; it yields the default.
    if (type == nullptr || strchr("cCiIsSlLqQ", type[0]) == nullptr)
        return defaultValue;
    // Keeps the low 32 bits, so a wider number wraps and is not clamped: 4294967301 (2^32 + 5)
    // reads as 5.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value.integer)));
}

float GetFloat(const core::string& key, float defaultValue)
{
    NSPropertyListValue value;
    if (!Lookup(key, value))
        return defaultValue;
    const char* type = value.objCType();
    // A number with an integer code yields the default here too.
    if (type == nullptr || (strcmp(type, "f") != 0 && strcmp(type, "d") != 0))
        return defaultValue;
    return static_cast<float>(value.real);
}

core::string GetString(const core::string& key, const core::string& defaultValue)
{
    NSPropertyListValue value;
    // The kind is looked at only after a successful lookup. Both returns build a new string under
    // kMemString, whatever label the default carries.
    if (!Lookup(key, value) || value.kind != NSPropertyListValue::kString)
        return core::string(defaultValue.c_str(), defaultValue.size(), kMemString);
    return core::string(value.string.data(), value.string.size(), kMemString);
}

bool HasKey(const core::string& key)
{
    NSPropertyListValue value;
    // The kind is not checked: for a stored string this is true, yet GetInt still answers its
    // default.
    return Lookup(key, value);
}

void DeleteKey(const core::string& key)
{
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(StoreKey(key).c_str());
}

void Sync()
{
    NSUserDefaults::standardUserDefaults()->synchronize();
}
} // namespace PlayerPrefs

namespace
{
// The quality level the player chose last ("TevraGraphicsQuality", written when scripts set the
// level): the quality settings read it when they load.
int ReadStoredQualityLevel(int loadedLevel)
{
    // With no stored integer the loaded level comes back unchanged.
    return PlayerPrefs::GetInt("TevraGraphicsQuality", loadedLevel);
}

void WriteStoredQualityLevel(int level)
{
    PlayerPrefs::SetInt("TevraGraphicsQuality", level);
}

void InstallStoredQualityLevelQuery(void*)
{
    SetStoredQualityLevelQuery(&ReadStoredQualityLevel);
    SetStoredQualityLevelWriter(&WriteStoredQualityLevel);
}

void RemoveStoredQualityLevelQuery(void*)
{
    SetStoredQualityLevelQuery(nullptr);
    SetStoredQualityLevelWriter(nullptr);
}

// Nothing calls the two functions by name; they run only through this node.
StaticCallbackNode s_StoredQualityLevelNode(&InstallStoredQualityLevelQuery, &RemoveStoredQualityLevelQuery);
} // namespace
