#pragma once
// The table of renamed fields: a class that renames a stored field registers the older name,
// so that data written before the rename is still read. The type-tree-checked reader consults
// the engine's table when a field is not found under its current name; a reader may also carry
// a table of its own, consulted first.
//
//   RegisterRenamedField("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
//
// Registration in the engine's table happens at engine start-up (class initialise callbacks);
// lookups may come from any thread.
#include <cstddef>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

// A set of (class, old name, new name) entries; safe to use from several threads.
class RenamedFieldTable
{
public:
    explicit RenamedFieldTable(MemLabelId label = kMemSerialization) : m_Fields(label) {}
    RenamedFieldTable(const RenamedFieldTable&) = delete;
    RenamedFieldTable& operator=(const RenamedFieldTable&) = delete;

    // Records that the class's field newName was stored as oldName. The texts are copied.
    // Registering a pair again changes nothing; null texts are refused with an error.
    void Register(const char* className, const char* oldName, const char* newName);
    // The n-th older name (0 first, in registration order) of the class's field, copied into
    // oldName. False when there is no such entry.
    bool FindOldName(const char* className, const char* newName, size_t n, core::string& oldName) const;
    void Clear();

private:
    struct Entry
    {
        core::string className;
        core::string oldName;
        core::string newName;
    };
    mutable Mutex m_Mutex;
    dynamic_array<Entry> m_Fields;
};

// The engine's table.
void RegisterRenamedField(const char* className, const char* oldName, const char* newName);
bool FindRenamedFieldOldName(const char* className, const char* newName, size_t n, core::string& oldName);
// Forgets every registration (engine shutdown, tests).
void ClearRenamedFields();
