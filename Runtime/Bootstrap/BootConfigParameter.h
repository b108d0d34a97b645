#pragma once
// A typed boot option: a static object pairing a key with a default, parsing the stored text on
// every Get (it keeps no parsed state).
//
//   static BootConfigParameter<int> s_MaxLoops("max-num-loops-no-job-before-going-idle", 10);
//   int loops = s_MaxLoops.Get();
//
// bool: a key without a value, an empty value, "true", "yes", "1" or "on" read true; "false",
// "no", "0" or "off" read false (ASCII case-insensitive); anything else reads the default.
// int / unsigned int: the leading number of the text ("12abc" reads 12); the default when
// there is none or it is out of range. const char*: the text itself, null for a key without
// values; the default only when the key is absent.
#include <cstddef>
#include "Runtime/Bootstrap/BootConfigData.h"

bool ParseBootConfigValue(const char* text, bool defaultValue);
int ParseBootConfigValue(const char* text, int defaultValue);
unsigned int ParseBootConfigValue(const char* text, unsigned int defaultValue);
const char* ParseBootConfigValue(const char* text, const char* defaultValue);

template <typename T>
class BootConfigParameter
{
public:
    BootConfigParameter(const char* name, T defaultValue)
        : m_Data(&BootConfig::GetBootConfigData()), m_Name(name), m_Default(defaultValue)
    {
    }
    BootConfigParameter(BootConfigData& data, const char* name, T defaultValue)
        : m_Data(&data), m_Name(name), m_Default(defaultValue)
    {
    }

    T Get(size_t index = 0) const
    {
        if (!m_Data->HasKey(m_Name))
            return m_Default;
        return ParseBootConfigValue(m_Data->GetValue(m_Name, index), m_Default);
    }
    T operator()() const { return Get(); }

    const char* GetName() const { return m_Name; }
    T GetDefault() const { return m_Default; }

private:
    BootConfigData* m_Data;
    const char* m_Name;
    T m_Default;
};

// A boolean start-up switch: one static record per switch, read through Get (index 0) whenever
// the switch is consulted.
//   static BootConfigBoolOption s_WaitForNativeDebugger("wait-for-native-debugger", false);
typedef BootConfigParameter<bool> BootConfigBoolOption;
