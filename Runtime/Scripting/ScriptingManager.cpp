/*
 * Finds script classes by assembly, namespace and name, pairs them with engine types, and keeps a
 * registry of script caches. The name lookup carries the rest: GetModuleClass tries each namespace
 * through the manager in the context, and RebuildNativeTypeTables uses both to fill a table
 * indexed by runtime type and a map sorted by class pointer. The assembly images and common
 * classes therefore have to be in place, and the manager reachable through the context, before a
 * rebuild. The name, type and image arrays share one assembly index. Only the cache registry takes
 * a lock.
 */
#include "Runtime/Scripting/ScriptingManager.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Assembly type bits that let the first assembly find a module assembly's classes.
constexpr int32_t kAssemblyTypeSearchedFromFirst = 6;

// The engine's script namespaces, in the order GetModuleClass tries them.
const char* const kModuleNamespaces[] = {
    "TevraEngine",           "TevraEngine.Audio",
    "TevraEngine.Playables", "TevraEngine.Playables.Audio",
    "TevraEngine.U2D",       "TevraEngine.AI",
    "TevraEngine.Profiling", "TevraEngine.XR",
    "TevraEngine.Rendering", "TevraEngine.Animations",
    "TevraEngine.Tilemaps",  "TevraEngine.Experimental.U2D",
    "TevraEngine.Video",     "TevraEngine.Experimental.VFX",
};

// Compares the class address alone and ignores the type. A probe with a null type can thus find
// its class, and a stable sort leaves pairs of one class in the order they were added.
bool ClassBefore(const std::pair<ScriptingClassPtr, const TypeRecord*>& a,
                 const std::pair<ScriptingClassPtr, const TypeRecord*>& b)
{
    return reinterpret_cast<uintptr_t>(a.first) < reinterpret_cast<uintptr_t>(b.first);
}
} // namespace

// The mutex guards the map; the reference counts inside the records are atomic and are also
// changed by holders that do not take this lock.
struct ScriptingManager::ScriptCacheRegistry
{
    explicit ScriptCacheRegistry(MemLabelId label) : caches(label) {}
    mutable std::mutex mutex;
    core::hash_map<uintptr_t, ScriptAssetCache*> caches;
};

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_ClassTable(label),
      m_NativeTypeMap(label),
      m_AssemblyNames(label),
      m_AssemblyTypes(label),
      m_AssemblyImages(label),
      m_ScriptCaches(TEVRA_NEW(ScriptCacheRegistry, kMemScriptingNativeRuntime)(label))
{
}

ScriptingManager::~ScriptingManager()
{
    // The registry's own references go; records still held elsewhere live on.
    dynamic_array<ScriptAssetCache*> held(MemLabelId{kMemTempAllocId});
    {
        // The records are only collected under the lock. Their references are dropped further
        // down, once the registry is gone.
        std::lock_guard<std::mutex> lock(m_ScriptCaches->mutex);
        for (auto& entry : m_ScriptCaches->caches)
        {
            if (entry.second != nullptr)
                held.push_back(entry.second);
        }
        m_ScriptCaches->caches.clear();
    }
    // The guard's scope has closed by now, so the mutex is not destroyed while it is held.
    TEVRA_DELETE(m_ScriptCaches, kMemScriptingNativeRuntime);
    m_ScriptCaches = nullptr;
    for (ScriptAssetCache* cache : held)
    {
        // fetch_sub gives the count before the decrement: 1 means the registry held the last
        // reference and the record is deleted, while 3 means two holders remain and it stays.
        if (cache->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            TEVRA_DELETE(cache, kMemScriptingNativeRuntime);
    }
}

ScriptingClassPtr ScriptingManager::GetClassFromName(const char* assemblyFile, const char* namespaze,
                                                     const char* className) const
{
    if (assemblyFile == nullptr || namespaze == nullptr || className == nullptr)
        return nullptr;
    // The class library is answered from its own image and needs no entry in the assembly arrays.
    // The comparison is exact, including case and extension.
    if (strcmp(assemblyFile, osk::kCorlibImageName) == 0)
        return Scripting::GetClassFromImage(Scripting::GetCorlibImage(), namespaze, className);
    const int index = FindAssemblyIndex(assemblyFile);
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    if (ScriptingClassPtr klass = Scripting::GetClassFromImage(m_AssemblyImages[index], namespaze, className))
        return klass;
    // Only index 0 goes on to search other assemblies; a miss in a module assembly is final.
    if (index != 0)
        return nullptr;
    // The first assembly ("TevraEngine.dll") also finds the classes of the engine's modules.
    for (size_t other = 1; other < m_AssemblyImages.size(); ++other)
    {
        // The mask 6 covers bits 1 and 2, so a type word of 2, 4 or 6 is searched and one of 1 or
        // 8 is skipped. An assembly without an image or a type word is skipped too.
        if (m_AssemblyImages[other] == nullptr || other >= m_AssemblyTypes.size() ||
            (m_AssemblyTypes[other] & kAssemblyTypeSearchedFromFirst) == 0)
            continue;
        if (ScriptingClassPtr klass = Scripting::GetClassFromImage(m_AssemblyImages[other], namespaze, className))
            return klass;
    }
    return nullptr;
}

core::string ScriptingManager::GetAssemblyName(int index) const
{
    // An assembly whose image is null gives an empty name here, although its name still stands in
    // m_AssemblyNames and counts in GetAssemblyCount.
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyNames.size() ||
        static_cast<size_t>(index) >= m_AssemblyImages.size() || m_AssemblyImages[index] == nullptr)
        return core::string();
    return m_AssemblyNames[index];
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[index];
}

int ScriptingManager::GetAssemblyIndexOfImage(ScriptingImagePtr image) const
{
    // Without this test a null image would match the first assembly that has no image.
    if (image == nullptr)
        return -1;
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    }
    return -1;
}

ScriptingClassPtr ScriptingManager::GetScriptingClassForTypeIndex(uint32_t runtimeTypeIndex) const
{
    return runtimeTypeIndex < m_ClassTable.size() ? m_ClassTable[runtimeTypeIndex] : nullptr;
}

const TypeRecord* ScriptingManager::GetNativeTypeForClass(ScriptingClassPtr klass) const
{
    if (klass == nullptr)
        return nullptr;
    const std::pair<ScriptingClassPtr, const TypeRecord*> probe(klass, nullptr);
    auto it = std::lower_bound(m_NativeTypeMap.begin(), m_NativeTypeMap.end(), probe, &ClassBefore);
    // lower_bound stops at the first class not below the probe, which may be a different one: with
    // classes at 0x10 and 0x30, a probe for 0x20 lands on 0x30. The equality test turns that into
    // null.
    return it != m_NativeTypeMap.end() && it->first == klass ? it->second : nullptr;
}

void ScriptingManager::RebuildNativeTypeTables()
{
    // Both tables are emptied before the type manager is checked, so a rebuild without one leaves
    // no old pairs behind.
    m_ClassTable.clear();
    m_NativeTypeMap.clear();
    if (!TypeManager::IsCreated())
        return;
    TypeManager& types = TypeManager::Get();
    dynamic_array<const TypeRecord*> engineTypes(MemLabelId{kMemTempAllocId});
    types.FindAllDerivedTypes(TypeOf<Object>(), engineTypes, false);
    // One slot for each runtime type, null at first, so that runtimeTypeIndex can index it
    // directly. Types that the loop below does not visit keep null.
    m_ClassTable.resize_initialized(types.GetRuntimeTypes().count, nullptr, true);

    // When this class is not found, each engine type gets a null entry and only the message
    // argument types can reach the map.
    ScriptingClassPtr objectClass = GetClassFromName("TevraEngine.dll", "TevraEngine", "Object");
    for (const TypeRecord* type : engineTypes)
    {
        ScriptingClassPtr own = nullptr;
        if (objectClass != nullptr)
        {
            own = Scripting::GetModuleClass(type->className, type->module);
            // A class that merely shares the type's name but does not derive from the script
            // Object class is turned down; the walk over the bases applies the same test.
            if (own != nullptr && !Scripting::IsSubclassOf(own, objectClass))
                own = nullptr;
        }
        ScriptingClassPtr entry = own;
        // A type without a class of its own takes its nearest base's.
        for (const TypeRecord* base = type->base; entry == nullptr && base != nullptr && objectClass != nullptr;
             base = base->base)
        {
            // Example: if C derives from B and B from A, and only A has a class, the first pass
            // finds nothing for B, the second finds A's class, and C's table entry becomes that
            // class.
            entry = Scripting::GetModuleClass(base->className, base->module);
            if (entry != nullptr && !Scripting::IsSubclassOf(entry, objectClass))
                entry = nullptr;
        }
        if (type->runtimeTypeIndex < m_ClassTable.size())
            m_ClassTable[type->runtimeTypeIndex] = entry;
        // Only a class of the type's own enters the map. A borrowed base class would otherwise
        // lead back to the derived type instead of the base.
        if (own != nullptr)
        {
            m_NativeTypeMap.emplace_back(own, type);
            Scripting::SetClassUserData(own, const_cast<TypeRecord*>(type));
        }
    }

    // Value types that messages carry.
    struct MessageArgument
    {
        ScriptingClassPtr klass;
        const char* typeName;
    };
    const MessageArgument arguments[] = {
        {Scripting::GetModuleClass("Collision", "Physics"), "Collision"},
        {Scripting::GetModuleClass("Collision2D", "Physics2D"), "Collision2D"},
        {m_CommonScriptingClasses.boolean, "bool"},
        {m_CommonScriptingClasses.int32, "int"},
        {m_CommonScriptingClasses.floatSingle, "float"},
    };
    for (const MessageArgument& argument : arguments)
    {
        // A pair is added only if both sides exist, so a build without one of the physics modules
        // simply lacks that entry. These pairs come after the engine types and lose to them when
        // the class is the same.
        const TypeRecord* type = types.FindTypeByName(argument.typeName);
        if (argument.klass != nullptr && type != nullptr)
            m_NativeTypeMap.emplace_back(argument.klass, type);
    }

    // Sorted by class; of two pairs with one class the first stays.
    std::stable_sort(m_NativeTypeMap.begin(), m_NativeTypeMap.end(), &ClassBefore);
    // unique compares neighbours only and so depends on the sort above. Pairs (A,1), (A,2), (B,3)
    // become (A,1), (B,3), and the resize cuts the length from 3 to 2.
    auto last = std::unique(m_NativeTypeMap.begin(), m_NativeTypeMap.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    m_NativeTypeMap.resize_uninitialized(static_cast<size_t>(last - m_NativeTypeMap.begin()));
}

ScriptAssetCache* ScriptingManager::FindScriptCache(uintptr_t key) const
{
    std::lock_guard<std::mutex> lock(m_ScriptCaches->mutex);
    auto it = m_ScriptCaches->caches.find(key);
    // The pointer is returned without an added reference; the lock covers the search, not the
    // later use of the record.
    return it != m_ScriptCaches->caches.end() ? it->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(ScriptAssetCache* cache)
{
    if (cache == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_ScriptCaches->mutex);
    // Indexing creates the slot when the key is absent, so an absent key and one mapped to null
    // take the same path. A filled slot keeps its first record, and the new one gains no
    // reference.
    ScriptAssetCache*& slot = m_ScriptCaches->caches[cache->key];
    if (slot != nullptr)
        return;
    slot = cache;
    // Counted while the lock is still held, so an unregister of this key cannot see the stored
    // record before the registry's reference is included.
    cache->references.fetch_add(1, std::memory_order_relaxed);
}

void ScriptingManager::UnregisterScriptCache(uintptr_t key)
{
    ScriptAssetCache* released = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCaches->mutex);
        auto it = m_ScriptCaches->caches.find(key);
        if (it == m_ScriptCaches->caches.end() || it->second == nullptr)
            return;
        // A count of 1 is the registry's own reference, so the record can go. At 2 or more the
        // entry stays in the map, and a later call has to remove it once the other holders have
        // let go.
        if (it->second->references.load(std::memory_order_acquire) > 1)
            return;
        released = it->second;
        // Erased before the release, so no lookup can find the record while it is being given up.
        m_ScriptCaches->caches.erase(it);
    }
    // Outside the lock: the release may come back here.
    ScriptAssetCache::Release(released);
}

size_t ScriptingManager::GetScriptCacheCount() const
{
    std::lock_guard<std::mutex> lock(m_ScriptCaches->mutex);
    return m_ScriptCaches->caches.size();
}

ScriptingManager* GetScriptingManagerPtr()
{
    // The cast does no check of its own: the slot has to hold a ScriptingManager or null, and null
    // stays null.
    return static_cast<ScriptingManager*>(GetManagerFromContext(ManagerContext::kManagedCodeManager));
}

namespace Scripting
{
ScriptingClassPtr GetClassFromName(const char* assemblyFile, const char* namespaze, const char* className)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetClassFromName(assemblyFile, namespaze, className) : nullptr;
}

ScriptingClassPtr GetModuleClass(const char* className, const char* moduleName)
{
    if (className == nullptr || moduleName == nullptr)
        return nullptr;
    // The module "Physics" gives "TevraEngine.PhysicsModule.dll".
    const core::string assembly = FormatString("TevraEngine.%sModule.dll", moduleName);
    for (const char* namespaze : kModuleNamespaces)
    {
        // The first namespace with a match wins, so the order of kModuleNamespaces decides between
        // classes of one name.
        if (ScriptingClassPtr klass = GetClassFromName(assembly.c_str(), namespaze, className))
            return klass;
    }
    return nullptr;
}

ScriptingClassPtr GetScriptingClassForType(const TypeRecord* type)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    // Several types can share one result, since a type without its own class is given its base's.
    return manager != nullptr && type != nullptr ? manager->GetScriptingClassForTypeIndex(type->runtimeTypeIndex)
                                                 : nullptr;
}
} // namespace Scripting
