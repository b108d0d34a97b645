#pragma once
// The device's language as the engine numbers languages: 0 to 41, 42 for any other.
enum
{
    kSystemLanguageUnknown = 42
};

// The number of a language code ("pt-BR", "zh-Hant-TW"): a full-prefix table first ("zh-Hans"
// 40; "zh-Hant", "zh-HK", "zh-TW" 41), then the code's first two letters; 42 otherwise.
int LanguageCodeToSystemLanguage(const char* code);
// The number of the device's preferred language (QueryPreferredLanguage); 42 when there is
// none. Computed once.
int GetSystemLanguage();
