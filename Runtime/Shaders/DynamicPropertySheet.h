#pragma once
// A property sheet that collects new floats, vectors and matrices in a pending list and merges
// them into its kind ranges in one step: per-light and per-object code appends many values
// without moving the sheet's entries for each one.
//
//   DynamicPropertySheet sheet(kMemShader);
//   sheet.AddPendingProperty(lightColor, kShaderPropVector, 1, color);
//   sheet.CommitPendingProperties();                 // lookups see the property from here on
#include "Runtime/Shaders/ShaderPropertySheet.h"

class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    struct PendingProperty
    {
        int32_t kind;
        int32_t name;
        uint32_t descriptor;
    };

    explicit DynamicPropertySheet(MemLabelId label) : ShaderPropertySheet(label), m_Pending(label) {}
    ~DynamicPropertySheet() override = default;
    bool HasPendingProperties() const override { return !m_Pending.empty(); }

    // Appends the value bytes of a new pending property (floats, vectors and matrices only; other
    // kinds are refused with an error) and copies arraySize elements from value (zeroes when
    // null). The pending index, or -1.
    int AddPendingProperty(int32_t name, ShaderPropertyKind kind, int arraySize, const void* value);
    // The first pending entry of that name and kind, or -1.
    int FindPendingProperty(int32_t name, ShaderPropertyKind kind) const;
    const PendingProperty& GetPendingProperty(int index) const { return m_Pending[index]; }
    int GetPendingCount() const { return int(m_Pending.size()); }
    // Moves every pending entry to the end of its kind's range, in pending order. Values stay
    // where they are: pending entries own their bytes already.
    void CommitPendingProperties();

private:
    dynamic_array<PendingProperty> m_Pending;
};
