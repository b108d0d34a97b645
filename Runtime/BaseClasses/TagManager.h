#pragma once
// The tag manager: the project-wide manager (context slot 2) that names the project's tags, its
// 32 layers and its sorting layers. It registers the built-in names on Reset and loads the
// project's own from the "globalgamemanagers" file.
//
//   TagManager* tags = GetTagManager();
//   int32_t mainCamera = tags->TagNameToNumber("MainCamera");   // 5
//   const core::string& name = tags->LayerToName(5);           // "UI"
//
// Stored form (version 2): "tags" (the project's tags in number order, from 20000), "layers"
// (32 names) and "m_SortingLayers". Data of version 1 holds 32 separate fields "Builtin Layer
// %d" / "User Layer %d" instead of "layers". Built-in layer names in stored data are ignored.
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Core/TriviallyRelocatable.h"

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 0;
    bool locked = false; // not stored

    static const char* GetTypeString() { return "SortingLayerEntry"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

// One entry of the tag manager's name and number maps.
struct TagNameEntry
{
    core::string name;
    uint32_t number;
};

namespace core
{
template <>
struct is_trivially_relocatable<SortingLayerEntry> : std::true_type
{
};
template <>
struct is_trivially_relocatable<TagNameEntry> : std::true_type
{
};
} // namespace core

class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)

    TagManager(MemLabelId label, ObjectCreationMode mode);
    ~TagManager() override;

    // Clears every tag, layer and sorting layer, then registers the built-in ones.
    void Reset() override;
    bool HasNoObjectReferences() const override { return true; }

    // Maps number <-> name. A non-empty name or a number that is already registered is refused
    // with an error and the first mapping stays.
    void RegisterTag(uint32_t tag, const char* name);
    // Names a layer. A non-empty name that another layer has, an index that already has a name
    // and an index of 32 or more are refused with an error.
    void RegisterLayer(uint32_t layer, const char* name);

    // The tag's number, or -1 when no tag has that name.
    int32_t TagNameToNumber(const char* name) const;
    // The tag's name; the shared empty string when the number has none.
    const core::string& TagNumberToName(uint32_t tag) const;
    // The layer's name for 0..31 (empty when unnamed); other indices log "Layer index out of
    // bounds" and give the shared empty string.
    const core::string& LayerToName(uint32_t layer) const;
    // The layer of that name, or -1.
    int32_t LayerNameToIndex(const char* name) const;

    // Puts {"Default", uniqueID 0} at the front when no sorting layer has uniqueID 0.
    void EnsureDefaultSortingLayer();
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    // Index in GetSortingLayers() of the entry whose uniqueID is 0.
    int32_t GetDefaultSortingLayer() const { return m_DefaultSortingLayer; }

private:
    template <class TransferFunction>
    void ReadTags(TransferFunction& transfer);
    template <class TransferFunction>
    void WriteTags(TransferFunction& transfer);
    void RegisterUserTags(const dynamic_array<core::string>& tags);
    void UpdateDefaultSortingLayer();

    // Sorted by name and by number; node label "Resource".
    dynamic_array<TagNameEntry> m_TagsByName;
    dynamic_array<TagNameEntry> m_NamesByTag;
    dynamic_array<TagNameEntry> m_LayersByName;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayer;
};

// The tag manager in the manager context, or null.
TagManager* GetTagManager();
