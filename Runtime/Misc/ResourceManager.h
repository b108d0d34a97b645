#pragma once
// The project-wide table of the resources folders: lower-case asset paths mapped to objects
// (m_Container; several objects may share a path) and, per object, the objects it needs
// (m_DependentAssets, sorted by object). Script resource loading looks a path up here and
// preloads the dependencies before it hands the object out.
//
//   auto range = GetResourceManager()->GetPathRange("Textures/Logo");
//   for (auto it = range.first; it != range.second; ++it) ...
//
// Stored in the global managers file; it changes only by reading its stored form.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies{kMemResource};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
    }
};

template <>
struct SerializeTraits<ResourceManager_Dependency>
{
    // A reference (4 + 8 bytes) and an array count.
    static constexpr size_t kMinStoredSize = 12 + 4;
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    static void Transfer(ResourceManager_Dependency& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)

    typedef std::pair<const core::string, PPtr<Object>> ContainerEntry;
    typedef std::multimap<core::string, PPtr<Object>, std::less<core::string>,
                          stl_allocator<ContainerEntry, kMemResourceId>>
        Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef dynamic_array<ResourceManager_Dependency> Dependencies;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);
    ~ResourceManager() override;

    // The managers' references are not followed by the unused-asset collection.
    bool HasNoObjectReferences() const override { return true; }

    // The entries whose key is the path with ASCII A-Z lowered.
    Range GetPathRange(const core::string& path) const;
    // Loads what the object needs: first only the script assets among its dependencies
    // (recursively), then everything. Nothing for an object without a dependency record.
    void PreloadDependencies(int32_t instanceID);

    const Container& GetContainer() const { return m_Container; }
    const Dependencies& GetDependentAssets() const { return m_DependentAssets; }

private:
    template <class TransferFunction>
    void TransferContainer(TransferFunction& transfer);
    void PreloadDependenciesPass(int32_t instanceID, bool scriptAssetsOnly, core::hash_set<int32_t>& visited);

    Container m_Container;
    Dependencies m_DependentAssets;
};

// The manager of context slot 12, or null.
ResourceManager* GetResourceManager();
