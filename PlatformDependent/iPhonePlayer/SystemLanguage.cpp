/*
 * Maps a language code to the engine's language number by searching two tables, and caches the
 * number for the device's preferred language.
 */
#include "PlatformDependent/iPhonePlayer/SystemLanguage.h"
#include <atomic>
#include <cstring>
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

namespace
{
struct LanguageEntry
{
    const char* code;
    int language;
};

// Searched before the two-letter table, whose "zh" entry would otherwise take these codes:
// "zh-Hant-TW" gives 41 here, while "zh-CN" matches none of them and falls through to 6.
const LanguageEntry kFullPrefixLanguages[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};

const LanguageEntry kTwoLetterLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

// -1 means not computed yet; it cannot clash with a result, as those run from 0 to 42.
std::atomic<int> s_SystemLanguage{-1};
} // namespace

int LanguageCodeToSystemLanguage(const char* code)
{
    if (code == nullptr)
        return kSystemLanguageUnknown;
    for (const LanguageEntry& entry : kFullPrefixLanguages)
    {
        if (strncmp(code, entry.code, strlen(entry.code)) == 0)
            return entry.language;
    }
    if (strlen(code) >= 2)
    {
        for (const LanguageEntry& entry : kTwoLetterLanguages)
        {
            // Case matters and the rest of the code is ignored: "en-GB" gives 10, "EN" gives 42.
            if (code[0] == entry.code[0] && code[1] == entry.code[1])
                return entry.language;
        }
    }
    return kSystemLanguageUnknown;
}

int GetSystemLanguage()
{
    int language = s_SystemLanguage.load();
    if (language < 0)
    {
        language = LanguageCodeToSystemLanguage(QueryPreferredLanguage());
        // Unknown (42) is cached too. Threads that arrive together may each compute the number
        // before one is stored.
        s_SystemLanguage.store(language);
    }
    return language;
}
