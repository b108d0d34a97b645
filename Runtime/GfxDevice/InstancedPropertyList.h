#pragma once
// The per-instance members of a shader's instancing constant buffers. Each instance's values
// live in a struct of an array inside a constant buffer; a record says where one member sits in
// that struct, how far apart consecutive instances are, and what it holds. Records are kept
// sorted by (constant buffer, offset). Members that name a built-in per-instance property
// (BuiltinInstancedProperties.h) carry its index; built-in groups laid out back to back are
// found once and packed as one block.
//
//   InstancedPropertyList list;
//   list.Add(FastPropertyName::FromName("_Color").index, 0, 0, 1, 4, 80, 64);  // a float4 at 64
//   list.FindMergedGroups();
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

enum InstancedElementType : uint8_t
{
    kInstancedFloat = 0,
    kInstancedHalf = 1,
    kInstancedInt = 2,
};

enum InstancedClass : uint8_t
{
    kInstancedScalar = 0x00,
    kInstancedVector = 0x10,
    kInstancedMatrix = 0x20,
};

struct InstancedProperty
{
    static constexpr uint8_t kNotBuiltin = 255;

    int32_t nameID;
    uint8_t cbIndex;
    // 0 to 15 into the built-in table, or kNotBuiltin.
    uint8_t builtinIndex;
    // Element type in the low nibble, class in the high one.
    uint8_t kind;
    // rows x columns
    uint8_t componentCount;
    uint16_t offset;
    uint16_t stride;

    InstancedElementType GetElementType() const { return static_cast<InstancedElementType>(kind & 0x0F); }
    // The property-sheet kind its values are looked up under: 0 float, 1 vector, 2 matrix.
    int GetSheetKind() const { return kind >> 4; }
    bool IsBuiltin() const { return builtinIndex != kNotBuiltin; }
};

// Bytes of one element of a type: float 4, half 2, integer 4.
inline uint32_t GetInstancedElementSize(InstancedElementType type)
{
    return type == kInstancedHalf ? 2u : 4u;
}

class InstancedPropertyList
{
public:
    // Parameter types of program parameters: 0 float, 1 and 5 integer, 3 half; 2 and 4 are
    // never instanced.
    // Returns the inserted record, or null when a member already sits at that buffer offset or
    // its type cannot be instanced (or the layout does not fit the record's fields: logged).
    // The pointer is valid until the next Add.
    InstancedProperty* Add(int32_t nameID, int cbIndex, int parameterType, int rows, int columns, int arrayStride,
                           int offset);
    // Sets the merged-groups mask: bit n for the built-in group starting at entry n when its
    // members lie back to back with one stride and element type.
    void FindMergedGroups();

    const dynamic_array<InstancedProperty>& GetProperties() const { return m_Properties; }
    uint32_t GetMergedGroups() const { return m_MergedGroups; }
    bool IsEmpty() const { return m_Properties.empty(); }
    void Clear()
    {
        m_Properties.clear_dealloc();
        m_MergedGroups = 0;
    }

private:
    dynamic_array<InstancedProperty> m_Properties{kMemGfxDevice};
    uint32_t m_MergedGroups = 0;
};
