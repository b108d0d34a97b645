#pragma once
// The stored form of a ResourceManager built by hand, for tests that write or read the manager's
// data without going through the class itself, and the IDs of a path's range.
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Misc/ResourceManager.h"

struct StoredResourceManager
{
    dynamic_array<std::pair<core::string, PPtr<Object>>> container{kMemTempAlloc};
    dynamic_array<ResourceManager_Dependency> dependencies{kMemTempAlloc};

    void Add(const char* path, int32_t instanceID)
    {
        container.push_back(std::make_pair(core::string(path), PPtr<Object>::FromInstanceID(instanceID)));
    }
    void Depends(int32_t object, std::vector<int32_t> on)
    {
        ResourceManager_Dependency record;
        record.m_Object = PPtr<Object>::FromInstanceID(object);
        for (int32_t id : on)
            record.m_Dependencies.push_back(PPtr<Object>::FromInstanceID(id));
        dependencies.push_back(record);
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        settings_transfer::TransferMap(transfer, container, "m_Container");
        transfer.Transfer(dependencies, "m_DependentAssets");
        transfer.Align();
    }
};

inline std::vector<int32_t> RangeIDs(ResourceManager::Range range)
{
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}
