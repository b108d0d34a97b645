#pragma once
// The engine's key-value store for small persistent values (settings, statistics), kept in the
// platform's standard user-defaults store, which writes every change through to its file.
//
// Keys are UTF-8; every "@" of a key is read and written as "_", so "a@b" and "a_b" name one
// preference. A read answers the stored value when its kind fits the read (integers and
// booleans for GetInt, floats and doubles for GetFloat, strings for GetString), else the
// registered default of the settings bundle when that fits, else the caller's default.
#include "Runtime/Core/CoreString.h"

namespace PlayerPrefs
{
// True when the value is stored on disk; false (and an error in the log) when the store cannot
// be written. The value is then still seen by this run's reads.
bool SetInt(const core::string& key, int value);
bool SetFloat(const core::string& key, float value);
bool SetString(const core::string& key, const core::string& value);

int GetInt(const core::string& key, int defaultValue = 0);
float GetFloat(const core::string& key, float defaultValue = 0.0f);
core::string GetString(const core::string& key, const core::string& defaultValue = core::string());

// True when the store yields any value for the key, stored or a registered default.
bool HasKey(const core::string& key);
// Removes the stored value (a registered default stays visible).
void DeleteKey(const core::string& key);
// Writes changes that could not be written before.
void Sync();
} // namespace PlayerPrefs

// The key as the store sees it: every "@" replaced by "_".
core::string MakePrefsKey(const core::string& key);
