/*
 * Keeps stored references in a list and hands out negative IDs that encode the position in it.
 * Recorders must go in the reverse order of their making, since each puts back the loader it
 * found.
 */
#include "DataBuilder/StoredReferenceRecorder.h"

StoredReferenceRecorder::StoredReferenceRecorder() : m_Previous(GetObjectLoader())
{
    SetObjectLoader(this);
}

StoredReferenceRecorder::~StoredReferenceRecorder()
{
    SetObjectLoader(m_Previous);
}

void StoredReferenceRecorder::InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID)
{
    fileIndex = 0;
    localID = 0;
    if (instanceID >= 0)
        return;
    // ID -1 is slot 0 and -3 is slot 2. Widening to 64 bits first lets even the lowest 32-bit
    // value be negated.
    const size_t slot = size_t(-int64_t(instanceID)) - 1;
    if (slot < m_References.size())
    {
        fileIndex = m_References[slot].first;
        localID = m_References[slot].second;
    }
}

int32_t StoredReferenceRecorder::FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID)
{
    if (fileIndex == 0 && localID == 0)
        return 0;
    // Repeats are not merged: the same pair read twice gets two IDs.
    m_References.emplace_back(fileIndex, localID);
    return -int32_t(m_References.size());
}

std::string StoredReferenceRecorder::Describe(int32_t instanceID)
{
    if (instanceID == 0)
        return "none";
    int32_t file = 0;
    int64_t local = 0;
    InstanceIDToFileAndLocalID(instanceID, file, local);
    return "(" + std::to_string(file) + ", " + std::to_string(local) + ")";
}
