/*
 * Queues new properties and later merges them into the sheet's arrays, which hold names and
 * descriptors grouped by kind. Adding writes the value bytes at once but keeps name and descriptor
 * in the pending list. Committing opens a gap behind each kind's range and fills it from that
 * list, so existing entries move once however many are added.
 */
#include "Runtime/Shaders/DynamicPropertySheet.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

int DynamicPropertySheet::AddPendingProperty(int32_t name, ShaderPropertyKind kind, int arraySize, const void* value)
{
    if (kind != kShaderPropFloat && kind != kShaderPropVector && kind != kShaderPropMatrix)
    {
        TEVRA_LOG_ERROR("Only floats, vectors and matrices can be pending in a property sheet (kind %d)", int(kind));
        return -1;
    }
    if (arraySize < 1 || arraySize > kMaxArraySize)
    {
        TEVRA_LOG_ERROR("A pending property's array size %d is outside 1 to %d", arraySize, kMaxArraySize);
        return -1;
    }
    if (!CanAddPropertyAtEnd(name))
        return -1;
    const uint32_t descriptor = MakeDescriptor(arraySize);
    // The offset is taken before the bytes are appended, so it marks where the new value starts.
    // The data pointer is fetched afterwards, because growing can move the buffer.
    const size_t offset = m_Values.size();
    AppendValueBytes(kind, arraySize);
    const size_t bytes = size_t(arraySize) * kShaderPropElementSize[kind];
    if (value != nullptr)
        std::memcpy(m_Values.data() + offset, value, bytes);
    else
        std::memset(m_Values.data() + offset, 0, bytes);
    m_Pending.push_back(PendingProperty{kind, name, descriptor});
    return int(m_Pending.size()) - 1;
}

int DynamicPropertySheet::FindPendingProperty(int32_t name, ShaderPropertyKind kind) const
{
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i].name == name && m_Pending[i].kind == kind)
            return int(i);
    }
    return -1;
}

void DynamicPropertySheet::CommitPendingProperties()
{
    if (m_Pending.empty())
        return;
    int pendingCount[kShaderPropKindCount] = {};
    for (const PendingProperty& pending : m_Pending)
        ++pendingCount[pending.kind];
    const int oldCount = GetPropertyCount();
    const int newCount = oldCount + int(m_Pending.size());
    m_Names.resize_uninitialized(size_t(newCount));
    m_Descriptors.resize_uninitialized(size_t(newCount));

    // Example with ranges 0, 2, 3, 5 and pending counts 1, 2, 0: newBegin becomes 0, 3, 6 and
    // insertAt 2, 4, 8. The old entries at 3 and 4 move to 6 and 7, and the one at 2 moves to 3.
    int newBegin[kShaderPropKindCount];
    int insertAt[kShaderPropKindCount];
    int shift = 0;
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        newBegin[k] = m_Ranges[k] + shift;
        insertAt[k] = newBegin[k] + (m_Ranges[k + 1] - m_Ranges[k]);
        shift += pendingCount[k];
    }
    // Last kind first, each from its back, so that nothing is overwritten before it moved.
    for (int k = kShaderPropKindCount - 1; k >= 0; --k)
    {
        const int begin = m_Ranges[k];
        const int size = m_Ranges[k + 1] - begin;
        const int delta = newBegin[k] - begin;
        if (delta == 0)
            continue;
        for (int i = size - 1; i >= 0; --i)
        {
            m_Names[newBegin[k] + i] = m_Names[begin + i];
            m_Descriptors[newBegin[k] + i] = m_Descriptors[begin + i];
        }
    }
    // The range ends change only now, since the moves above need the old ones. The example's
    // ranges become 0, 3, 6, 8.
    int added = 0;
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        added += pendingCount[k];
        m_Ranges[k + 1] += added;
    }
    for (const PendingProperty& pending : m_Pending)
    {
        const int at = insertAt[pending.kind]++;
        m_Names[at] = pending.name;
        m_Descriptors[at] = pending.descriptor;
    }
    m_Pending.resize_uninitialized(0);
}
