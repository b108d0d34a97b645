/*
 * Keeps the tables that translate between names and numbers for tags and layers, holds the sorting
 * layers, and reads and writes all three. Registration is how entries get into the tag and layer
 * tables; it inserts at the sorted position, and the lookups are binary searches that rely on that
 * order. Registration refuses whatever is already present, so Reset empties the tables before it
 * registers the built-in names, and ReadTags starts with Reset before it adds the project's own.
 * Reading ends by ensuring that a default sorting layer exists and then caching its index, in that
 * order.
 */
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include <algorithm>
#include <cstdio>
#include <type_traits>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const MemLabelId kTagMapLabel = kMemResource;

// A function-local static, built on the first call: the getters return references, and this gives
// them an object that outlives the call when there is no name to return.
const core::string& SharedEmptyString()
{
    static const core::string s_Empty;
    return s_Empty;
}

// Binary search for the first entry whose name is not less than the given one; the array must be
// sorted by name. With Finish, Player, Respawn and the name Player, half is 1 and Player is not
// less, so count becomes 1; then Finish is less, so first becomes 1 and count 0. The result equals
// entries.size() when every name is smaller, which makes it 0 for an empty array.
template <class Entry>
size_t LowerBoundByName(const dynamic_array<Entry>& entries, const char* name)
{
    size_t first = 0;
    size_t count = entries.size();
    while (count > 0)
    {
        const size_t half = count / 2;
        if (entries[first + half].name.compare(name) < 0)
        {
            // The probed entry is itself too small and is skipped with those before it. Without
            // the + 1 a range of one entry (half 0) would never shrink and the loop would not end.
            first += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    return first;
}

// The same search by number: for entries 1, 2, 5 and the number 4 it gives position 2, where 4
// would be inserted.
template <class Entry>
size_t LowerBoundByNumber(const dynamic_array<Entry>& entries, uint32_t number)
{
    return static_cast<size_t>(std::lower_bound(entries.begin(), entries.end(), number,
                                                [](const Entry& entry, uint32_t value)
                                                { return entry.number < value; }) -
                               entries.begin());
}

// The lower bound may lie past the end or on a larger name, so both are ruled out before an
// address is given. The pointer leads into the array and holds only until the next insert or
// clear.
template <class Entry>
const Entry* FindByName(const dynamic_array<Entry>& entries, const char* name)
{
    const size_t position = LowerBoundByName(entries, name);
    return position < entries.size() && entries[position].name.compare(name) == 0 ? &entries[position] : nullptr;
}

template <class Entry>
const Entry* FindByNumber(const dynamic_array<Entry>& entries, uint32_t number)
{
    const size_t position = LowerBoundByNumber(entries, number);
    return position < entries.size() && entries[position].number == number ? &entries[position] : nullptr;
}

// Transfers a field and tells whether stored data had it and it was read. The type-tree
// reader leaves fields that the stored data does not have untouched; the plain reader
// always reads.
template <class TransferFunction, class T>
bool TransferIfStored(TransferFunction& transfer, T& data, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // BeginTransfer serves as a probe here: the field is closed again, and the Transfer call
        // after it does the reading.
        SafeBinaryRead::ConversionFunction conversion = nullptr;
        const int found = transfer.BeginTransfer(name, SerializeTypeName<T>(), &conversion);
        if (found == SafeBinaryRead::kFieldMissing)
            return false;
        transfer.EndTransfer();
        transfer.Transfer(data, name);
        // A field that exists still counts as not read when found is not positive and no
        // conversion was supplied, so the caller then leaves the data alone.
        return found > 0 || conversion != nullptr;
    }
    else
    {
        transfer.Transfer(data, name);
        return true;
    }
}
} // namespace

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_TagsByName(kTagMapLabel),
      m_NamesByTag(kTagMapLabel),
      m_LayersByName(kTagMapLabel),
      m_SortingLayers(kMemDynamicArray),
      m_DefaultSortingLayer(0)
{
    for (core::string& name : m_LayerNames)
        name = core::string(kMemString);
    // During construction this runs TagManager's own Reset, so the built-in names can be looked up
    // before anything is loaded.
    Reset();
}

TagManager::~TagManager() = default;

void TagManager::Reset()
{
    Super::Reset();
    m_TagsByName.clear();
    m_NamesByTag.clear();
    m_LayersByName.clear();
    // A name left in its slot would make RegisterLayer refuse that layer further down.
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry& defaultLayer = m_SortingLayers.emplace_back();
    defaultLayer.name.assign("Default");
    defaultLayer.uniqueID = 0;
    m_DefaultSortingLayer = 0;

    for (const BuiltinTagName& builtin : kBuiltinTagNames)
        RegisterTag(builtin.tag, builtin.name);

    RegisterLayer(kDefaultLayer, "Default");
    RegisterLayer(kTransparentFXLayer, "TransparentFX");
    RegisterLayer(kIgnoreRaycastLayer, "Ignore Raycast");
    RegisterLayer(kWaterLayer, "Water");
    RegisterLayer(kUILayer, "UI");
}

// Both checks come before either insert, so a refused call leaves the two maps unchanged and in
// step with each other.
void TagManager::RegisterTag(uint32_t tag, const char* name)
{
    if (name == nullptr)
        name = "";
    // The duplicate test skips empty names, so many numbers may share the empty name.
    if (name[0] != 0 && FindByName(m_TagsByName, name) != nullptr)
    {
        TEVRA_LOG_ERROR("Default GameObject Tag: %s already registered", name);
        return;
    }
    if (FindByNumber(m_NamesByTag, tag) != nullptr)
    {
        TEVRA_LOG_ERROR("Default GameObject Tag for name: %s already registered", name);
        return;
    }
    // An empty name keeps its number (so that stored tag lists keep their positions) but cannot
    // be looked up by name.
    if (name[0] != 0)
        m_TagsByName.insert(m_TagsByName.begin() + LowerBoundByName(m_TagsByName, name),
                            TagNameEntry{core::string(name, kMemString), tag});
    // The position is searched for because callers need not go in number order: the built-in list
    // registers GameController (7) before Player (6), and Player is inserted in front of it.
    m_NamesByTag.insert(m_NamesByTag.begin() + LowerBoundByNumber(m_NamesByTag, tag),
                        TagNameEntry{core::string(name, kMemString), tag});
}

void TagManager::RegisterLayer(uint32_t layer, const char* name)
{
    FAIL_IF(layer >= kLayerCount, "Layer index %u out of bounds; layers are 0..%d", layer, kLayerCount - 1);
    // An unnamed layer is normal in stored lists, so it returns without an error and the slot
    // stays empty.
    if (name == nullptr || name[0] == 0)
        return;
    if (FindByName(m_LayersByName, name) != nullptr)
    {
        TEVRA_LOG_ERROR("Default GameObject BitMask: %s already registered", name);
        return;
    }
    // A layer keeps its first name until Reset: a second name for layer 5 is refused because "UI"
    // is there. Otherwise m_LayersByName could hold two names for one layer.
    if (!m_LayerNames[layer].empty())
    {
        TEVRA_LOG_ERROR("Default GameObject BitMask for name: %s already registered", name);
        return;
    }
    m_LayersByName.insert(m_LayersByName.begin() + LowerBoundByName(m_LayersByName, name),
                          TagNameEntry{core::string(name, kMemString), layer});
    m_LayerNames[layer].assign(name);
}

int32_t TagManager::TagNameToNumber(const char* name) const
{
    // The empty name gives -1 even when numbers are registered with it, since those exist only in
    // the map by number.
    if (name == nullptr || name[0] == 0)
        return -1;
    const TagNameEntry* entry = FindByName(m_TagsByName, name);
    return entry != nullptr ? static_cast<int32_t>(entry->number) : -1;
}

// The reference leads into m_NamesByTag, so it must not be kept across a later registration or
// Reset, which move or remove entries.
const core::string& TagManager::TagNumberToName(uint32_t tag) const
{
    const TagNameEntry* entry = FindByNumber(m_NamesByTag, tag);
    return entry != nullptr ? entry->name : SharedEmptyString();
}

const core::string& TagManager::LayerToName(uint32_t layer) const
{
    FAIL_IF_V(layer >= kLayerCount, SharedEmptyString(), "Layer index out of bounds");
    return m_LayerNames[layer];
}

int32_t TagManager::LayerNameToIndex(const char* name) const
{
    if (name == nullptr || name[0] == 0)
        return -1;
    const TagNameEntry* entry = FindByName(m_LayersByName, name);
    return entry != nullptr ? static_cast<int32_t>(entry->number) : -1;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == 0)
            return;
    }
    // The entry's initializer already gives uniqueID 0, so only the name is set. Inserting at the
    // front moves the stored layers up by one index, which is why ReadTags looks up the default's
    // index afterwards.
    SortingLayerEntry defaultLayer;
    defaultLayer.name.assign("Default");
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
}

void TagManager::UpdateDefaultSortingLayer()
{
    // The first entry with uniqueID 0 wins: IDs 7, 0, 9 give index 1. Without a match the index
    // stays 0.
    m_DefaultSortingLayer = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayer = static_cast<int32_t>(i);
            return;
        }
    }
}

void TagManager::RegisterUserTags(const dynamic_array<core::string>& tags)
{
    // Both ends count: 30000 - 20000 + 1 gives 10001 tags.
    const size_t userTagCount = kLastUserTag - kFirstUserTag + 1;
    if (tags.size() > userTagCount)
        TEVRA_LOG_ERROR("The project defines %zu tags; only the first %zu are kept", tags.size(), userTagCount);
    const size_t count = std::min(tags.size(), userTagCount);
    // The position alone decides the number, so the third tag gets 20002 even when the second was
    // refused because its name, say "Player", is taken.
    for (size_t i = 0; i < count; ++i)
        RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i].c_str());
}

template <class TransferFunction>
void TagManager::ReadTags(TransferFunction& transfer)
{
    Reset();

    dynamic_array<core::string> tags(kMemTempAlloc);
    if (TransferIfStored(transfer, tags, "tags"))
        RegisterUserTags(tags);
    transfer.Align();

    // Built-in layers keep the names Reset gave them, whatever the stored data says.
    bool separateLayerFields = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        separateLayerFields = transfer.IsOldVersion(1);
    if (separateLayerFields)
    {
        // Layers 0..7 are looked up as "Builtin Layer" and 8..31 as "User Layer". The read comes
        // first in the condition below, so a built-in name is read and then dropped.
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        {
            char fieldName[32];
            snprintf(fieldName, sizeof(fieldName), layer < kFirstUserLayer ? "Builtin Layer %u" : "User Layer %u",
                     layer);
            core::string name;
            if (TransferIfStored(transfer, name, fieldName) && layer >= kFirstUserLayer)
                RegisterLayer(layer, name.c_str());
        }
    }
    else
    {
        dynamic_array<core::string> layers(kMemTempAlloc);
        if (TransferIfStored(transfer, layers, "layers"))
        {
            const size_t count = std::min<size_t>(layers.size(), kLayerCount);
            // Starting at 8 skips the built-in positions. A list of eight names or fewer registers
            // nothing, and names past the 32nd are ignored.
            for (size_t layer = kFirstUserLayer; layer < count; ++layer)
                RegisterLayer(static_cast<uint32_t>(layer), layers[layer].c_str());
        }
        transfer.Align();
    }

    // When type-tree data lacks this field, the "Default" entry that Reset made stays in the list.
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    transfer.Align();
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayer();
}

template <class TransferFunction>
void TagManager::WriteTags(TransferFunction& transfer)
{
    // Puts the version of the single "layers" list into the type tree; the reader's
    // IsOldVersion(1) test tells the older separate fields from it.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
        transfer.SetVersion(2);

    // The project's tags by position: a tag without name is written as an empty name, so that
    // every later tag keeps its number when the list is read back.
    dynamic_array<core::string> tags(kMemTempAlloc);
    // The map is sorted by number, so the project's tags form one range from firstUser up to, but
    // not including, endUser.
    const size_t firstUser = LowerBoundByNumber(m_NamesByTag, kFirstUserTag);
    const size_t endUser = LowerBoundByNumber(m_NamesByTag, kLastUserTag + 1);
    if (endUser > firstUser)
    {
        // The highest number sets the length: with only 20000 and 20002 registered the list gets 3
        // entries, and entry 1 stays empty.
        tags.resize_initialized(m_NamesByTag[endUser - 1].number - kFirstUserTag + 1);
        for (size_t i = firstUser; i < endUser; ++i)
            tags[m_NamesByTag[i].number - kFirstUserTag] = m_NamesByTag[i].name;
    }
    transfer.Transfer(tags, "tags");
    transfer.Align();

    dynamic_array<core::string> layers(kMemTempAlloc);
    layers.resize_initialized(kLayerCount);
    // The built-in names are written too, so that a position in the list equals the layer index.
    for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        layers[layer] = m_LayerNames[layer];
    transfer.Transfer(layers, "layers");
    transfer.Align();

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    transfer.Align();
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Names only: nothing for the reference walk to visit.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else if constexpr (TransferFunction::IsReading())
        ReadTags(transfer);
    else
        WriteTags(transfer);
}

IMPLEMENT_OBJECT_CLASS_FULL(TagManager, kClassIDTagManager, kTypeIsSealed, "", nullptr, nullptr, nullptr,
                            kNoObjectReferencesAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GetManagerFromContext(ManagerContext::kTagManager));
}
