/*
 * Holds two tables read from stored data, paths to objects and objects to their dependencies, and
 * answers lookups in both. TransferContainer moves the path table through a temporary array of
 * pairs, while Transfer sorts the dependency records after a read, which the binary search in
 * PreloadDependenciesPass relies on. GetPathRange only finds entries; PreloadDependencies walks
 * the records recursively and causes the loading.
 */
#include "Runtime/Misc/ResourceManager.h"
#include <algorithm>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"

using namespace settings_transfer;

namespace
{
constexpr int32_t kClassIDResourceManager = 147;
constexpr int32_t kClassIDScriptAsset = 115;

// The key is not const here, unlike in ContainerEntry, so a reading transfer can fill it in place.
typedef std::pair<core::string, PPtr<Object>> StoredContainerEntry;

// Compares the owning object alone, so a search key needs no dependency list.
bool DependencyLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
} // namespace

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_DependentAssets(kMemResource)
{
}

ResourceManager::~ResourceManager() = default;

template <class TransferFunction>
void ResourceManager::TransferContainer(TransferFunction& transfer)
{
    dynamic_array<StoredContainerEntry> pairs(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        pairs.reserve(m_Container.size());
        for (const ContainerEntry& entry : m_Container)
            pairs.push_back(StoredContainerEntry(entry.first, entry.second));
    }
    TransferMap(transfer, pairs, "m_Container");
    if constexpr (TransferFunction::IsReading())
    {
        // Keys are taken as stored.
        m_Container.clear();
        // The multimap puts an equal key after those already there, so objects sharing a path keep
        // their stored order.
        for (const StoredContainerEntry& pair : pairs)
            m_Container.insert(ContainerEntry(pair.first, pair.second));
    }
    else if constexpr (TransferFunction::IsRemapping())
    {
        // The transfer worked on the temporary pairs, so changed references reach the table only
        // through this copy.
        if (transfer.WritesBackReferences())
        {
            // Keys do not change, so the map and the pairs keep one order.
            size_t i = 0;
            for (auto& entry : m_Container)
                entry.second = pairs[i++].second;
        }
    }
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferContainer(transfer);
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

ResourceManager::Range ResourceManager::GetPathRange(const core::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    core::hash_set<int32_t> visited;
    PreloadDependenciesPass(instanceID, true, visited);
    // Without this the second pass would find the starting object already visited and return at
    // once.
    visited.clear();
    PreloadDependenciesPass(instanceID, false, visited);
}

void ResourceManager::PreloadDependenciesPass(int32_t instanceID, bool scriptAssetsOnly,
                                              core::hash_set<int32_t>& visited)
{
    if (visited.find(instanceID) != visited.end())
        return;
    ResourceManager_Dependency key;
    key.m_Object = PPtr<Object>::FromInstanceID(instanceID);
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, DependencyLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return;
    // Marked before descending, so a cycle such as A needs B and B needs A ends when A comes up
    // again.
    visited.insert(instanceID);
    // The record may move when loading reads another manager; walk a copy of its list.
    dynamic_array<int32_t> dependencies(kMemTempAlloc);
    for (const PPtr<Object>& dependency : found->m_Dependencies)
        dependencies.push_back(dependency.GetInstanceID());
    for (int32_t dependency : dependencies)
    {
        if (scriptAssetsOnly)
        {
            // The type comes from the object in memory or from the stored data, so this pass can
            // pass over other assets without loading them.
            const TypeRecord* type = nullptr;
            if (Object* loaded = Object::IDToPointer(dependency))
                type = loaded->GetType();
            else if (dependency != 0)
                type = GetPersistentManager().GetStoredClassOfObject(dependency);
            if (type != nullptr && type->persistentTypeID == kClassIDScriptAsset)
                (void)static_cast<Object*>(PPtr<Object>::FromInstanceID(dependency));
        }
        else
            (void)static_cast<Object*>(PPtr<Object>::FromInstanceID(dependency));
        // Descends through every dependency, even one that is not a script asset, because script
        // assets may lie behind it.
        PreloadDependenciesPass(dependency, scriptAssetsOnly, visited);
    }
}

IMPLEMENT_OBJECT_CLASS(ResourceManager, kClassIDResourceManager, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

ResourceManager* GetResourceManager()
{
    return DynamicObjectCast<ResourceManager>(GetManagerFromContext(ManagerContext::kResourceManager));
}
