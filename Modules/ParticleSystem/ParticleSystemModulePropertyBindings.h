#pragma once
// The animatable properties of one particle module: a table of names, each with its value type
// and its index, through which the particle property binding reads and writes the module's
// fields as floats. Every write first waits for the system's update job, then applies the
// field's rule (bools from |value| > 0.001, ints truncated, ranges clamped, curves rebuilt).
//
//   class SizeModulePropertyBindings : public IParticleSystemModulePropertyBindings { ... };
#include <cstdint>
#include <vector>

class MinMaxCurve;
class ParticleSystem;
struct TypeRecord;
class IParticleSystemModulePropertyBindings;

// One registered property: the CRC-32 of its full name, the table that answers for it, its
// value type ("bool" or "float") and its index in that table.
struct PropertyBindingEntry
{
    uint32_t key;
    IParticleSystemModulePropertyBindings* bindings;
    const TypeRecord* valueType;
    int32_t index;
};

// One row of a table; its index is its position.
struct PropertyTableRow
{
    const char* name;
    bool isBool;
};

class IParticleSystemModulePropertyBindings
{
public:
    // Appends one entry per row, in row order.
    virtual void AddEntries(std::vector<PropertyBindingEntry>& entries) = 0;
    // The property's value; 0 for an index the table does not know.
    virtual float GetValue(ParticleSystem& system, int index) const = 0;
    // Writes the property by its rule; nothing for an index the table does not know.
    virtual void SetValue(ParticleSystem& system, int index, float value) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
    // Appends the rows of a table.
    void AddRows(std::vector<PropertyBindingEntry>& entries, const PropertyTableRow* rows, int count);
};

namespace property_rules
{
inline bool IsOn(float value)
{
    return value > 0.001f || value < -0.001f;
}
inline float FromBool(bool value)
{
    return value ? 1.0f : 0.0f;
}
// Truncated toward zero; values beyond the int range saturate.
int32_t ToInt(float value);
float Clamp(float value, float low, float high);
// A curve's scalar (minScalar) written, the fast form rebuilt, then both scalars clamped into
// [low, high] (scalar, rebuild, minScalar).
void WriteCurveScalar(MinMaxCurve& curve, bool minScalar, float value, float low, float high);
// An infinite bound: no limit on that side.
constexpr float kNoLimit = 3.4028235e38f;
} // namespace property_rules
