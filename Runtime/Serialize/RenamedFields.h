#pragma once
// The table of renamed fields: a class that renames a stored field registers the older name,
// so that data written before the rename is still read. The type-tree-checked reader consults
// the table when a field is not found under its current name.
//
//   RegisterRenamedField("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
//
// Registration happens at engine start-up (class initialise callbacks); lookups may come from
// any thread.
#include <cstddef>
#include "Runtime/Core/CoreString.h"

// Records that the class's field newName was stored as oldName in older data. The texts are
// copied. Registering a pair again changes nothing; null texts are refused with an error.
void RegisterRenamedField(const char* className, const char* oldName, const char* newName);

// The n-th older name (0 first, in registration order) registered for the class's field, copied
// into oldName. False when there is no such entry.
bool FindRenamedFieldOldName(const char* className, const char* newName, size_t n, core::string& oldName);

// Forgets every registration (engine shutdown, tests).
void ClearRenamedFields();
