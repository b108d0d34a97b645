#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<AssetReferenceStorage, true> s_AssetReferenceStorage(kMemAssetReference, 16, "Managers",
                                                                   "AssetReferenceStorage");
}

AssetReferenceStorage::AssetReferenceStorage()
{
    GlobalCallbacks::Get().unusedAssetRoots.Register(&AssetReferenceStorage::MarkReferences, this);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    // Unregistering while the list runs only clears the entry; the list compacts afterwards.
    GlobalCallbacks::Get().unusedAssetRoots.Unregister(&AssetReferenceStorage::MarkReferences, this);
}

void AssetReferenceStorage::Add(int32_t instanceID, uint32_t value)
{
    m_References[instanceID] = value;
}

void AssetReferenceStorage::Remove(int32_t instanceID)
{
    m_References.erase(instanceID);
}

bool AssetReferenceStorage::Contains(int32_t instanceID) const
{
    return m_References.find(instanceID) != m_References.end();
}

void AssetReferenceStorage::MarkReferences(void* userData, GarbageCollectorThreadState& collector)
{
    const AssetReferenceStorage& self = *static_cast<const AssetReferenceStorage*>(userData);
    for (const auto& entry : self.m_References)
        MarkObjectAsLive(entry.first, collector);
}

AssetReferenceStorage& GetAssetReferenceStorage()
{
    return *s_AssetReferenceStorage.Get();
}
