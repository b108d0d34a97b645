#pragma once
// A global set of instance IDs (each with a 32-bit value) that the unused-asset collection
// treats as live: while it exists, it marks every key on the collection's roots list.
//
//   GetAssetReferenceStorage().Add(texture->GetInstanceID(), 0);
#include <cstdint>
#include "Runtime/Containers/HashMap.h"

struct GarbageCollectorThreadState;

class AssetReferenceStorage
{
public:
    AssetReferenceStorage();
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    void Add(int32_t instanceID, uint32_t value);
    void Remove(int32_t instanceID);
    bool Contains(int32_t instanceID) const;
    size_t GetCount() const { return m_References.size(); }

private:
    static void MarkReferences(void* userData, GarbageCollectorThreadState& collector);

    core::hash_map<int32_t, uint32_t> m_References;
};

// Created by its start-up callback, destroyed at shutdown.
AssetReferenceStorage& GetAssetReferenceStorage();
