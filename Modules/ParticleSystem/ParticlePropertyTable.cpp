/*
 * Turns rows of data into animatable properties. The registering calls append rows, AddEntries
 * publishes each row with its position as the index, and GetValue and SetValue use that index to
 * find the row again. A built-in row's locator returns an untyped pointer that the row's rule
 * casts, so rule and locator must agree on the field's type. Custom rows go through their own
 * getter and setter instead. Rows are only appended, which keeps published indices valid.
 */
#include "Modules/ParticleSystem/ParticlePropertyTable.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/TypeManager.h"

void ParticlePropertyTable::Add(std::string name, Rule rule, ParticlePropertyType type, float low, float high,
                                Locate field, int arg)
{
    m_Rows.push_back(Row{std::move(name), rule, type, low, high, field, arg, nullptr, nullptr});
}

void ParticlePropertyTable::Bool(std::string name, Locate field, int arg)
{
    Add(std::move(name), Rule::kBool, ParticlePropertyType::kBool, 0, 0, field, arg);
}

void ParticlePropertyTable::BoolAsFloat(std::string name, Locate field, int arg)
{
    // The property type only changes what AddEntries publishes; reads and writes still follow the
    // bool rule, so the locator must return a bool*.
    Add(std::move(name), Rule::kBool, ParticlePropertyType::kFloat, 0, 0, field, arg);
}

void ParticlePropertyTable::Float(std::string name, Locate field, float low, float high, int arg)
{
    Add(std::move(name), Rule::kFloat, ParticlePropertyType::kFloat, low, high, field, arg);
}

void ParticlePropertyTable::Int(std::string name, Locate field, float low, float high, int arg)
{
    // Published as a float property, so GetValue converts the integer and magnitudes above 2^24
    // may be rounded.
    Add(std::move(name), Rule::kInt, ParticlePropertyType::kFloat, low, high, field, arg);
}

void ParticlePropertyTable::Curve(const std::string& prefix, Locate field, float low, float high, int arg)
{
    Add(prefix + ".scalar", Rule::kScalar, ParticlePropertyType::kFloat, low, high, field, arg);
    Add(prefix + ".minScalar", Rule::kMinScalar, ParticlePropertyType::kFloat, low, high, field, arg);
}

void ParticlePropertyTable::Colors(const std::string& prefix, Locate field)
{
    // The argument packs colour and channel: maxColor.g gets 1 * 4 + 1 = 5, which is unpacked as 5
    // >= 4 for maxColor and 5 & 3 = 1 for g. The locator receives the same number, so it must
    // return the same gradient for all eight rows.
    const char* channels = "rgba";
    for (int which = 0; which < 2; ++which)
        for (int c = 0; c < 4; ++c)
            Add(prefix + (which == 0 ? ".minColor." : ".maxColor.") + channels[c], Rule::kColor,
                ParticlePropertyType::kFloat, 0, 0, field, which * 4 + c);
}

void ParticlePropertyTable::Range(const std::string& prefix, Locate field, float low)
{
    Add(prefix + ".x", Rule::kRange, ParticlePropertyType::kFloat, low, kNoLimit, field, 0);
    Add(prefix + ".y", Rule::kRange, ParticlePropertyType::kFloat, low, kNoLimit, field, 1);
}

void ParticlePropertyTable::Custom(std::string name, ParticlePropertyType type, CustomGet get, CustomSet set, int arg)
{
    // The row has no locator, so both accessors must test for the custom rule before they call
    // field.
    Add(std::move(name), Rule::kCustom, type, 0, 0, nullptr, arg);
    m_Rows.back().get = get;
    m_Rows.back().set = set;
}

void ParticlePropertyTable::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    // Entries are built with this table's address and the row number, so a row's position is its
    // identity from here on.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        entries.push_back(PropertyBindingEntry{GenericPropertyNameHash(m_Rows[i].name.c_str()), this,
                                               m_Rows[i].type == ParticlePropertyType::kBool ? TypeOf<bool>()
                                                                                             : TypeOf<float>(),
                                               static_cast<int32_t>(i)});
}

float ParticlePropertyTable::GetValue(ParticleSystem& system, int index) const
{
    if (index < 0 || index >= GetRowCount())
        return 0.0f;
    const Row& row = m_Rows[static_cast<size_t>(index)];
    if (row.rule == Rule::kCustom)
        return row.get(system, row.arg);
    void* field = row.field(system, row.arg);
    switch (row.rule)
    {
    case Rule::kBool: return *static_cast<bool*>(field) ? 1.0f : 0.0f;
    case Rule::kFloat: return *static_cast<float*>(field);
    case Rule::kInt: return static_cast<float>(*static_cast<int32_t*>(field));
    case Rule::kScalar: return static_cast<MinMaxCurve*>(field)->scalar;
    case Rule::kMinScalar: return static_cast<MinMaxCurve*>(field)->minScalar;
    case Rule::kColor:
    {
        const MinMaxGradient& g = *static_cast<MinMaxGradient*>(field);
        // Steps from r to the wanted channel, which relies on r, g, b and a being consecutive
        // floats in the order used by Colors.
        return (&(row.arg < 4 ? g.minColor : g.maxColor).r)[row.arg & 3];
    }
    case Rule::kRange: return (&static_cast<Vector2f*>(field)->x)[row.arg];
    case Rule::kCustom: break;
    }
    return 0.0f;
}

void ParticlePropertyTable::SetValue(ParticleSystem& system, int index, float value) const
{
    if (index < 0 || index >= GetRowCount())
        return;
    // Waits before anything is written, because jobs may still be reading the settings. It comes
    // ahead of the NaN test, so a rejected value waits as well.
    ParticleSystem::SyncJobs(system, m_SyncRenderJobs);
    // NaN stays out of every setting.
    if (std::isnan(value))
        return;
    const Row& row = m_Rows[static_cast<size_t>(index)];
    // A custom setter gets the value unclamped, though never NaN.
    if (row.rule == Rule::kCustom)
        return row.set(system, row.arg, value);
    void* field = row.field(system, row.arg);
    // Needs low <= high, as std::clamp does; NaN has already been turned away.
    const auto clamp = [&row](float v) { return std::clamp(v, row.low, row.high); };
    switch (row.rule)
    {
    case Rule::kBool: *static_cast<bool*>(field) = value > 0.001f || value < -0.001f; break;
    case Rule::kFloat: *static_cast<float*>(field) = clamp(value); break;
    // Clamped while still a float, because converting a float outside the int32_t range is
    // undefined. The row's limits must therefore fit in int32_t themselves. With limits [0, 10],
    // 2.9 stores 2 and 1e12 stores 10.
    case Rule::kInt:
        *static_cast<int32_t*>(field) = static_cast<int32_t>(std::clamp(std::trunc(value), row.low, row.high));
        break;
    case Rule::kScalar:
    case Rule::kMinScalar:
    {
        MinMaxCurve& curve = *static_cast<MinMaxCurve*>(field);
        (row.rule == Rule::kScalar ? curve.scalar : curve.minScalar) = value;
        curve.RebuildOptimized();
        // The clamp: the scalar, the rebuild, then the minScalar.
        ParticleSystem::SyncJobs(system, m_SyncRenderJobs);
        // Both scalars are clamped whichever one was written, so writing minScalar can also change
        // scalar. With limits [0, 10], writing -3 to scalar first stores and rebuilds with -3,
        // then ends at 0.
        curve.scalar = clamp(curve.scalar);
        curve.RebuildOptimized();
        curve.minScalar = clamp(curve.minScalar);
        break;
    }
    case Rule::kColor:
    {
        MinMaxGradient& g = *static_cast<MinMaxGradient*>(field);
        (&(row.arg < 4 ? g.minColor : g.maxColor).r)[row.arg & 3] = value;
        break;
    }
    case Rule::kRange:
    {
        Vector2f& range = *static_cast<Vector2f*>(field);
        (&range.x)[row.arg] = value;
        // Both components are raised to low whichever was written; the order of x and y is not
        // enforced.
        range.x = std::max(range.x, row.low);
        range.y = std::max(range.y, row.low);
        break;
    }
    case Rule::kCustom: break;
    }
}
