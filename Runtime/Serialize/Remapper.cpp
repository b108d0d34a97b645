#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Logging/LogAssert.h"

Remapper::Remapper() : m_IdentifierToInstanceID(kMemSerialization), m_InstanceIDToIdentifier(kMemSerialization) {}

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
    if (m_PreallocatedFileIndex != -1 && identifier.serializedFileIndex == m_PreallocatedFileIndex &&
        identifier.localIdentifierInFile >= 0 &&
        identifier.localIdentifierInFile <= (int64_t(m_PreallocatedLast) - m_PreallocatedFirst) / 2)
        return m_PreallocatedFirst + static_cast<int32_t>(identifier.localIdentifierInFile) * 2;

    auto found = m_IdentifierToInstanceID.find(identifier);
    if (found != m_IdentifierToInstanceID.end())
        return found->second;
    if (!IncreaseHighestID(2))
        return 0;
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
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        identifier = SerializedObjectIdentifier{-1, 0};
        return false;
    }
    identifier = found->second;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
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
