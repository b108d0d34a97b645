#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

Remapper::Remapper()
    : m_IdentifierToInstanceID(kMemSerialization),
      m_FileLocalIDs(kMemSerialization),
      m_InstanceIDToIdentifier(kMemSerialization)
{
}

Remapper::~Remapper()
{
    for (const auto& entry : m_FileLocalIDs)
        TEVRA_DELETE(entry.second, kMemSerialization);
}

Remapper::LocalIDToInstanceIDMap* Remapper::FileLocalIDs(int32_t fileIndex, bool create)
{
    if (fileIndex == m_LastFileIndex && m_LastFileLocalIDs != nullptr)
        return m_LastFileLocalIDs;
    LocalIDToInstanceIDMap* map = nullptr;
    auto found = m_FileLocalIDs.find(fileIndex);
    if (found != m_FileLocalIDs.end())
        map = found->second;
    else if (create)
    {
        map = TEVRA_NEW(LocalIDToInstanceIDMap, kMemSerialization)(kMemSerialization);
        m_FileLocalIDs.insert(fileIndex, map);
    }
    if (map != nullptr)
    {
        m_LastFileIndex = fileIndex;
        m_LastFileLocalIDs = map;
    }
    return map;
}

int32_t Remapper::FindInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (!IsSmallLocalID(identifier.localIdentifierInFile))
    {
        auto found = m_IdentifierToInstanceID.find(identifier);
        return found != m_IdentifierToInstanceID.end() ? found->second : 0;
    }
    const LocalIDToInstanceIDMap* map = FileLocalIDs(identifier.serializedFileIndex, false);
    return map != nullptr ? map->get(SmallLocalKey(identifier.localIdentifierInFile)) : 0;
}

bool Remapper::IncreaseHighestID(int32_t step)
{
    // Running out of IDs refuses the request instead of ending the process: the caller gets no
    // ID and the object stays unloaded, and the report says what happens.
    FAIL_IF_V(step < 0 || kMaxInstanceID - m_HighestID < step, false,
              "The highest instance ID in the Remapper has overflown. No further objects can be loaded.");
    m_HighestID += step;
    return true;
}

int32_t Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    // Only local IDs inside the range take its IDs: one beyond it would collide with IDs handed
    // out after the range.
    if (IsPreallocated(identifier.serializedFileIndex, identifier.localIdentifierInFile))
        return m_PreallocatedFirst + static_cast<int32_t>(identifier.localIdentifierInFile) * 2;

    if (const int32_t found = FindInstanceID(identifier))
        return found;
    return CreateInstanceID(identifier, nullptr);
}

size_t Remapper::GetOrCreateInstanceIDs(int32_t fileIndex, const int64_t* localIDs, size_t count, int32_t* instanceIDs)
{
    LocalIDToInstanceIDMap* map = fileIndex != -1 ? FileLocalIDs(fileIndex, false) : nullptr;
    // Only an ID made here, above every ID handed out before, is known to be new; the others
    // (found, preallocated, or through the general path) count as old.
    size_t old = 0;
    // Nothing below preallocates: whether this file has preallocated IDs holds for the whole call.
    const bool mayBePreallocated = fileIndex != -1 && fileIndex == m_PreallocatedFileIndex;
    // A file's local IDs come in order: each look-up starts from the slot of the one before.
    LocalIDToInstanceIDMap::find_hint hint;
    for (size_t i = 0; i < count; ++i)
    {
        const int64_t localID = localIDs[i];
        if (fileIndex == -1 || !IsSmallLocalID(localID) || (mayBePreallocated && IsPreallocated(fileIndex, localID)))
        {
            instanceIDs[i] = GetOrCreateInstanceID(SerializedObjectIdentifier{fileIndex, localID});
            ++old;
            hint = LocalIDToInstanceIDMap::find_hint{};
            continue;
        }
        const int32_t* found = map != nullptr ? map->find(SmallLocalKey(localID), hint) : nullptr;
        if (found != nullptr)
        {
            instanceIDs[i] = *found;
            ++old;
            continue;
        }
        if (map == nullptr)
            map = FileLocalIDs(fileIndex, true);
        instanceIDs[i] = CreateInstanceID(SerializedObjectIdentifier{fileIndex, localID}, map);
        // The map took a key: the hint is good only while it takes none.
        hint = LocalIDToInstanceIDMap::find_hint{};
    }
    return old;
}

int32_t Remapper::CreateInstanceID(const SerializedObjectIdentifier& identifier, LocalIDToInstanceIDMap* fileLocalIDs)
{
    if (!IncreaseHighestID(2))
        return 0;
    if (IsSmallLocalID(identifier.localIdentifierInFile))
    {
        if (fileLocalIDs == nullptr)
            fileLocalIDs = FileLocalIDs(identifier.serializedFileIndex, true);
        fileLocalIDs->insert(SmallLocalKey(identifier.localIdentifierInFile), m_HighestID);
    }
    else
        m_IdentifierToInstanceID.insert(identifier, m_HighestID);
    m_InstanceIDToIdentifier.insert(m_HighestID, identifier);
    return m_HighestID;
}

bool Remapper::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    if (m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast)
    {
        identifier.serializedFileIndex = m_PreallocatedFileIndex;
        identifier.localIdentifierInFile = (instanceID - m_PreallocatedFirst) / 2;
        return true;
    }
    const SerializedObjectIdentifier* found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == nullptr)
    {
        identifier = SerializedObjectIdentifier{-1, 0};
        return false;
    }
    identifier = *found;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    const SerializedObjectIdentifier* found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == nullptr)
        return;
    const SerializedObjectIdentifier identifier = *found;
    m_InstanceIDToIdentifier.erase(instanceID);
    if (!IsSmallLocalID(identifier.localIdentifierInFile))
    {
        m_IdentifierToInstanceID.erase(identifier);
        return;
    }
    LocalIDToInstanceIDMap* map = FileLocalIDs(identifier.serializedFileIndex, false);
    if (map == nullptr)
        return;
    map->erase(SmallLocalKey(identifier.localIdentifierInFile));
    if (!map->empty())
        return;
    // A file whose objects are all forgotten gives its map back.
    m_FileLocalIDs.erase(identifier.serializedFileIndex);
    TEVRA_DELETE(map, kMemSerialization);
    m_LastFileIndex = -1;
    m_LastFileLocalIDs = nullptr;
}

bool Remapper::PreallocateRange(int64_t highestLocalID, int32_t fileIndex, int32_t& firstID, int32_t& lastID)
{
    firstID = 0;
    lastID = 0;
    FAIL_IF_V(highestLocalID < 0 || highestLocalID > kMaxPreallocatedLocalID, false,
              "Local IDs up to %lld are too large for a preallocated instance ID range; objects get one ID each",
              static_cast<long long>(highestLocalID));
    const int64_t span = 2 + 2 * highestLocalID;
    FAIL_IF_V(int64_t(kMaxInstanceID) - m_HighestID < span, false,
              "No instance ID range of %lld IDs is left; objects get one ID each", static_cast<long long>(span));
    IncreaseHighestID(2);
    firstID = m_HighestID;
    IncreaseHighestID(static_cast<int32_t>(2 * highestLocalID));
    lastID = m_HighestID;
    m_PreallocatedFirst = firstID;
    m_PreallocatedLast = lastID;
    m_PreallocatedFileIndex = fileIndex;
    return true;
}

void Remapper::ClearPreallocation()
{
    m_PreallocatedFirst = 0;
    m_PreallocatedLast = 0;
    m_PreallocatedFileIndex = -1;
}
