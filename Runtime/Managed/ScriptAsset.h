#pragma once
// The asset that names a script class: its class name ("Outer/Inner" for a nested class), the
// namespace of the outermost declaring class, its assembly, an execution order and a hash of
// the class's serialized layout. Behaviours and scriptable objects refer to one through
// "m_Script"; the class itself is found by name through the scripting manager. When the asset
// awakes it takes (and holds one reference on) the class's ScriptAssetCache.
//
//   ScriptAsset* script = ...;
//   ScriptingClassPtr klass = script->GetClass(); // null while the class cannot be found
//   const ScriptAssetCache* cache = script->GetScriptCache(); // null before the first awake
#include <atomic>
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Managed/TextAsset.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/Hash128.h"

struct ScriptAssetCache;

class ScriptAsset : public TextAsset
{
    DECLARE_OBJECT_CLASS(ScriptAsset, TextAsset)

    ScriptAsset(MemLabelId label, ObjectCreationMode mode);
    ~ScriptAsset() override;

    // Takes the class's cache, found by the three names (runs on every awake).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Drops the cache reference.
    void CleanupBeforeDestroy() override;
    // Script assets point at no other objects.
    bool HasNoObjectReferences() const override { return true; }

    // Sets the text and the three names and clears the properties hash.
    void Init(const core::string& text, const core::string& className, const core::string& namespaze,
              const core::string& assemblyName);

    // Sets the names from a class: its path of declaring classes and its own name joined by "/",
    // outermost first, the outermost class's namespace and the class's assembly.
    void InitFromClass(ScriptingClassPtr klass);

    // Nothing when the scripting manager knows no assembly; otherwise replaces the held cache by
    // the cache of the class the names find (a missing class has a cache of kind -7), taking this
    // asset's execution order when it is not 0.
    void Renew();
    // The held cache; null before the first renew.
    // The loading thread asks for it (a behaviour's script assignment) while the main thread may
    // be waking the asset, hence the acquire.
    const ScriptAssetCache* GetScriptCache() const { return m_ScriptCache.load(std::memory_order_acquire); }

    // The class of (assembly, namespace, class name); null when the scripting manager knows no
    // assembly or the class is not found.
    ScriptingClassPtr GetClass() const;
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.Class", or the class name alone without a namespace.
    core::string GetScriptFullClassName() const;
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }

private:
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    std::atomic<ScriptAssetCache*> m_ScriptCache{nullptr};
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

// A script asset made at run time for a class that has none: instance ID assigned, reset,
// initialised from the class, listed with the scripting manager's scripts and awoken from code.
ScriptAsset* CreateScriptAssetForClass(ScriptingClassPtr klass);
