#pragma once
// The scripting manager of the player (class 116, manager context slot 5), loaded from
// "globalgamemanagers" with the project's stored script table: every script asset of the build
// ("m_Scripts"), the assemblies the scripting domain loads ("m_AssemblyNames", "TevraEngine.dll"
// first) and a type word per assembly ("m_AssemblyTypes"). Waking it loads the assemblies and
// builds the scripting classes and the type tables.
#include <cstdint>
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Scripting/ScriptingManager.h"

class ManagedCodeManager : public ScriptingManager
{
    DECLARE_OBJECT_CLASS(ManagedCodeManager, ScriptingManager)

    ManagedCodeManager(MemLabelId label, ObjectCreationMode mode);
    ~ManagedCodeManager() override;

    // Loads the assemblies, rebuilds the scripting classes and type tables, installs the log's
    // script stack traces and announces the loaded assemblies. Without a running scripting
    // runtime or without assembly names there is nothing to load and nothing happens.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Opens every named assembly (a null image for one that does not open) and fills the
    // assembly-name map, then the script side's start-up calls.
    void LoadAssemblies();

    ScriptList& GetScripts() { return m_Scripts; }
    const ScriptList& GetScripts() const { return m_Scripts; }
    // The stored assembly table, as the build writes it: names and one type word each.
    void SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types);

protected:
    int FindAssemblyIndex(const char* assemblyFile) const override;

private:
    // Keys: the 32-bit xxHash (seed 0x8f37154b) of the name's bytes.
    struct AssemblyNameHash
    {
        uint32_t operator()(const core::string& name) const;
    };

    void AddAssemblyName(const core::string& name, int index);

    ScriptList m_Scripts;
    core::hash_map<core::string, int, AssemblyNameHash> m_AssemblyMap;
};

// The manager in slot 5; the Ptr form is null before it is loaded.
ManagedCodeManager* GetManagedCodeManagerPtr();
ManagedCodeManager& GetManagedCodeManager();
