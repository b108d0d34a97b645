/*
 * Supplies what the module tables share: rows become hashed entries, and written floats become
 * ints, clamped values or curve scalars under one set of rules.
 */
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"
#include <cstring>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/TypeManager.h"

void IParticleSystemModulePropertyBindings::AddRows(std::vector<PropertyBindingEntry>& entries,
                                                    const PropertyTableRow* rows, int count)
{
    // The row's position becomes the index later handed to GetValue and SetValue, so a table's
    // index handling must follow its row order.
    for (int i = 0; i < count; ++i)
        entries.push_back(PropertyBindingEntry{GenericPropertyNameHash(rows[i].name), this,
                                               rows[i].isBool ? TypeOf<bool>() : TypeOf<float>(), i});
}

namespace property_rules
{
int32_t ToInt(float value)
{
    // NaN is unequal to itself and becomes 0.
    if (!(value == value))
        return 0;
    // A float cannot hold 2147483647, so the test uses 2^31; casting a value that large would be
    // undefined.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

void WriteCurveScalar(MinMaxCurve& curve, bool minScalar, float value, float low, float high)
{
    (minScalar ? curve.minScalar : curve.scalar) = value;
    curve.RebuildOptimized();
    if (low == -kNoLimit && high == kNoLimit)
        return;
    curve.scalar = Clamp(curve.scalar, low, high);
    curve.RebuildOptimized();
    curve.minScalar = Clamp(curve.minScalar, low, high);
}
} // namespace property_rules
