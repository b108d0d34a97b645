#pragma once
// The scripting domain's state, as a project-wide game manager (manager context slot 5): the
// loaded assemblies and their images, the name map that finds classes, the common scripting
// classes, the table from engine types to script classes, and the registry of script caches.
// ManagedCodeManager (ManagedCodeManager.h) is the concrete manager, loaded from the player's
// managers file with the stored script table.
//
//   ScriptingClassPtr klass = Scripting::GetClassFromName("TevraEngine.dll", "TevraEngine", "Transform");
//   ScriptingClassPtr wrapperClass = Scripting::GetScriptingClassForType(TypeOf<Transform>());
//
// Built on the main thread while loading; read without a lock afterwards.
#include <cstdint>
#include <utility>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptAssetCache;

// Not a registered class of its own: the build registers ManagedCodeManager directly under
// GlobalGameManager, so this layer adds state and operations but no type record.
class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // The class of that assembly file, namespace and name; see GetClassFromName below.
    ScriptingClassPtr GetClassFromName(const char* assemblyFile, const char* namespaze, const char* className) const;

    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }
    // Empty for an index out of range or an assembly that did not load.
    core::string GetAssemblyName(int index) const;
    ScriptingImagePtr GetAssemblyImage(int index) const;
    int GetAssemblyIndexOfImage(ScriptingImagePtr image) const; // -1 when absent
    const dynamic_array<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    const dynamic_array<int32_t>& GetAssemblyTypes() const { return m_AssemblyTypes; }

    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }

    // The class-table entry of a runtime type index (the type's own class or its nearest
    // base's); null out of range.
    ScriptingClassPtr GetScriptingClassForTypeIndex(uint32_t runtimeTypeIndex) const;
    // The engine type paired with a script class, null when the class has none of its own.
    const TypeRecord* GetNativeTypeForClass(ScriptingClassPtr klass) const;
    // Lists the engine types and fills the class table and the native-type map.
    void RebuildNativeTypeTables();

    // Script caches by key (the bitwise complement of the class pointer). The registry holds one
    // reference on each record it stores. A record is stored when its key is absent (or maps to
    // null); unregistering keeps a record that others still hold (references above 1), else
    // removes it and releases the registry's reference. Locked: a script may renew its cache on
    // the loading thread.
    ScriptAssetCache* FindScriptCache(uintptr_t key) const;
    void RegisterScriptCache(ScriptAssetCache* cache);
    void UnregisterScriptCache(uintptr_t key);
    size_t GetScriptCacheCount() const;

    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

protected:
    // The assembly index of a name (full file name, or without folder and extension); -1.
    virtual int FindAssemblyIndex(const char* assemblyFile) const = 0;

    CommonScriptingClasses m_CommonScriptingClasses;
    dynamic_array<ScriptingClassPtr> m_ClassTable;
    dynamic_array<std::pair<ScriptingClassPtr, const TypeRecord*>> m_NativeTypeMap; // sorted by class
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;
    dynamic_array<ScriptingImagePtr> m_AssemblyImages;
    bool m_BeingDestroyed = false;

private:
    struct ScriptCacheRegistry;
    ScriptCacheRegistry* m_ScriptCaches;
};

// The manager in context slot 5, null before it is loaded.
ScriptingManager* GetScriptingManagerPtr();

namespace Scripting
{
// Through the manager; null without one. The class library's core assembly file is looked up in
// the class library's image; "TevraEngine.dll", the first assembly, also finds the classes of the
// module assemblies whose type word has bit 1 or 2 set.
ScriptingClassPtr GetClassFromName(const char* assemblyFile, const char* namespaze, const char* className);
// "TevraEngine.<module>Module.dll", tried in the engine's script namespaces in a fixed order.
ScriptingClassPtr GetModuleClass(const char* className, const char* moduleName);
ScriptingClassPtr GetScriptingClassForType(const TypeRecord* type);
} // namespace Scripting
