#pragma once
// The engine-supplied assets that code finds by name and class: internal shaders, default
// meshes, the default font, skin textures. They live in one serialized file, the built-in
// resources file "Library/tevra default resources"; each entry binds a name and a class to a
// fixed local identifier in it. Objects load on the first request for them.
//
//   Mesh* cube = static_cast<Mesh*>(GetBuiltinResources().GetResource(TypeOf<Mesh>(), "Cube.fbx"));
//
// Main thread only; the table itself is not locked.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

class Object;
struct TypeRecord;

struct BuiltinResourceEntry
{
    const char* name;
    const TypeRecord* type; // null for a class the build does not register: never matches
    int64_t localIdentifier;
    int32_t instanceID;
};

// One row of a list of built-in resources: the class by its persistent class ID.
struct BuiltinResourceRow
{
    int64_t localIdentifier;
    const char* name;
    int32_t classID;
};

class BuiltinResourceTable
{
public:
    explicit BuiltinResourceTable(MemLabelId label);
    BuiltinResourceTable(const BuiltinResourceTable&) = delete;
    BuiltinResourceTable& operator=(const BuiltinResourceTable&) = delete;

    // Fills the table with the engine's built-in resources (the player's graphics start-up).
    void Initialize();
    // The same with a list of one's own: the path, ready, every row added in order, then sorted.
    void InitializeWithResources(const BuiltinResourceRow* rows, size_t count);

    // Appends an entry whose instance ID is the persistent manager's for (resource path, local
    // identifier); nothing is loaded.
    int32_t AddResource(int64_t localIdentifier, const char* name, const TypeRecord* type);

    // The object of the entry with that name and exactly that class, loaded when needed, when it
    // is of the class. Otherwise null and an error; before initialisation, names other than
    // "Soft.psd" and "Default-Material.mat" give null without a message.
    Object* GetResource(const TypeRecord* type, const char* name);
    // The entry's instance ID, 0 when not listed; loads and logs nothing.
    int32_t GetResourceInstanceID(const TypeRecord* type, const char* name) const;
    // Destroys the entry's object when it is in memory.
    void UnloadResource(const TypeRecord* type, const char* name);
    // Destroys every loaded built-in object (the file can give it again) and empties the table
    // (graphics clean-up); it is not ready again until initialised again.
    void UnloadAllResources();

    bool IsReady() const { return m_Ready; }
    const core::string& GetResourcePath() const { return m_ResourcePath; }
    const dynamic_array<BuiltinResourceEntry>& GetResources() const { return m_Resources; }

    // The engine's list, in the order in which Initialize adds it.
    static const BuiltinResourceRow* GetBuiltinResourceRows(size_t& count);

private:
    const BuiltinResourceEntry* Find(const TypeRecord* type, const char* name) const;

    dynamic_array<BuiltinResourceEntry> m_Resources;
    core::string m_ResourcePath;
    bool m_Ready;
};

// The global table: created empty by its start-up callback, destroyed at shutdown.
BuiltinResourceTable& GetBuiltinResources();

// The persistent manager's redirects of the two built-in files, set at player start-up before
// the table is initialised: "library/tevra default resources" to "Data/tevra default resources"
// under the application folder, and "Resources/tevra_builtin_extra" (lower-cased) to itself.
void SetBuiltinResourcePathRedirects(const core::string& applicationFolder);
