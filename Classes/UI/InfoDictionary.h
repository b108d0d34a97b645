#pragma once
// Values of the main bundle's information dictionary, with the value to use when a key is absent.
#include <string>

bool InfoDictionaryHasKey(const char* key);
bool InfoDictionaryBool(const char* key, bool absent);
int InfoDictionaryInt(const char* key, int absent);
// "" when absent or not a string.
std::string InfoDictionaryString(const char* key);
// True when the key holds an array that has this string.
bool InfoDictionaryArrayHas(const char* key, const char* value);
