/*
 * Builds the sorted list of per-instance members of a shader's constant buffers and finds the
 * built-in groups that can be copied as one block. Add validates a member, converts it to a
 * compact record and inserts it in (buffer, offset) order. FindMergedGroups relies on that order
 * to compare neighbours, and Add does not update its mask, so it has to run after the last Add.
 */
#include "Runtime/GfxDevice/InstancedPropertyList.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Several parameter types share an element type; any other value is refused, which makes Add
// return null.
bool ElementTypeOf(int parameterType, InstancedElementType& type)
{
    switch (parameterType)
    {
        case 0: type = kInstancedFloat; return true;
        case 1:
        case 5: type = kInstancedInt; return true;
        case 3: type = kInstancedHalf; return true;
        default: return false;
    }
}
} // namespace

InstancedProperty* InstancedPropertyList::Add(int32_t nameID, int cbIndex, int parameterType, int rows, int columns,
                                              int arrayStride, int offset)
{
    InstancedElementType elementType;
    if (!ElementTypeOf(parameterType, elementType))
        return nullptr;
    const int componentCount = rows * columns;
    // A stride of 0 means tightly packed instances: a float4 gets 4 * 4 = 16 bytes, a half3 gets 3
    // * 2 = 6.
    const int stride =
        arrayStride != 0 ? arrayStride : componentCount * static_cast<int>(GetInstancedElementSize(elementType));
    // These limits are those of the record's 8-bit and 16-bit fields, so the narrowing casts below
    // lose nothing.
    FAIL_IF_V(cbIndex < 0 || cbIndex > 255 || rows < 1 || columns < 1 || componentCount > 255 || offset < 0 ||
                  offset > 0xFFFF || stride < 0 || stride > 0xFFFF,
              nullptr, "Instancing: member layout out of range (buffer %d, %dx%d, offset %d, stride %d); not instanced",
              cbIndex, rows, columns, offset, stride);

    // Finds the first record not ordered before the new one. If it sits at the same buffer and
    // offset, the record added first is kept.
    size_t at = 0;
    while (at < m_Properties.size() && (m_Properties[at].cbIndex < cbIndex ||
                                        (m_Properties[at].cbIndex == cbIndex && m_Properties[at].offset < offset)))
        ++at;
    if (at < m_Properties.size() && m_Properties[at].cbIndex == cbIndex && m_Properties[at].offset == offset)
        return nullptr;

    InstancedProperty record;
    record.nameID = nameID;
    record.cbIndex = static_cast<uint8_t>(cbIndex);
    record.builtinIndex = InstancedProperty::kNotBuiltin;
    const BuiltinInstancedProperty* builtins = GetBuiltinInstancedProperties();
    for (int i = 0; i < kBuiltinInstancedPropertyCount; ++i)
    {
        if (builtins[i].arrayNameID == nameID)
        {
            // A match on the array name replaces it with the table's nameID, so later value
            // lookups use that name and not the one passed in.
            record.nameID = builtins[i].nameID;
            record.builtinIndex = static_cast<uint8_t>(i);
            break;
        }
    }
    // More than one row makes a matrix, even with a single column. The class goes into the high
    // nibble: a float4 is 0x10 and a half4x4 is 0x20 | 1 = 0x21.
    const uint8_t klass = rows > 1 ? kInstancedMatrix : (columns != 1 ? kInstancedVector : kInstancedScalar);
    record.kind = static_cast<uint8_t>(klass | elementType);
    record.componentCount = static_cast<uint8_t>(componentCount);
    record.offset = static_cast<uint16_t>(offset);
    record.stride = static_cast<uint16_t>(stride);
    return m_Properties.insert(m_Properties.begin() + at, record);
}

void InstancedPropertyList::FindMergedGroups()
{
    m_MergedGroups = 0;
    const BuiltinInstancedProperty* builtins = GetBuiltinInstancedProperties();
    const size_t count = m_Properties.size();
    size_t b = 0;
    while (b < count)
    {
        const InstancedProperty& first = m_Properties[b];
        const int i = first.builtinIndex;
        // The index of an ordinary member is 255, outside the table, so IsBuiltin has to be tested
        // before the table is read.
        const int n = first.IsBuiltin() ? builtins[i].groupSize : 0;
        if (n == 0 || count - b < static_cast<size_t>(n))
        {
            ++b;
            continue;
        }
        bool mergeable = true;
        for (int k = 1; k < n && mergeable; ++k)
        {
            const InstancedProperty& previous = m_Properties[b + k - 1];
            const InstancedProperty& next = m_Properties[b + k];
            // Each member must be the next table entry and start where the previous one ends. For
            // three float4s starting at offset 32 that means offsets 32, 48 and 64; a gap, another
            // buffer or a different stride breaks the block.
            mergeable = next.builtinIndex == i + k && next.cbIndex == first.cbIndex && next.stride == first.stride &&
                        next.GetElementType() == first.GetElementType() &&
                        next.offset == previous.offset +
                                           GetInstancedElementSize(previous.GetElementType()) * previous.componentCount;
        }
        if (mergeable)
        {
            m_MergedGroups |= 1u << i;
            // A merged group is stepped over whole. A failed one advances by a single record, so
            // that a group starting at the next record is still found.
            b += static_cast<size_t>(n);
        }
        else
            ++b;
    }
}
