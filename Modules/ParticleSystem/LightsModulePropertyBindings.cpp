/*
 * Exposes the lights module's switches, ratio and curve scalars as floats addressed by table row.
 * LightsSwitchOf decides which rows are switches, and both GetValue and SetValue ask it first.
 * Rows it does not know go on to a switch statement for the numeric fields.
 */
#include "Modules/ParticleSystem/LightsModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// The flag is true on exactly the rows that LightsSwitchOf resolves, and the two must stay in
// step. Row order is the index used by the functions below.
const PropertyTableRow kLightsRows[] = {
    {"LightsModule.enabled", true},
    {"LightsModule.ratio", false},
    {"LightsModule.randomDistribution", true},
    {"LightsModule.useParticleColor", true},
    {"LightsModule.sizeAffectsRange", true},
    {"LightsModule.alphaAffectsIntensity", true},
    {"LightsModule.rangeCurve.scalar", false},
    {"LightsModule.rangeCurve.minScalar", false},
    {"LightsModule.intensityCurve.scalar", false},
    {"LightsModule.intensityCurve.minScalar", false},
};
constexpr int kLightsRowCount = int(sizeof(kLightsRows) / sizeof(kLightsRows[0]));

// Gives the field behind a switch row, or null for numeric rows and unknown indices. Some fields
// are named differently from their rows: useParticleColor is color, sizeAffectsRange is range and
// alphaAffectsIntensity is intensity.
bool* LightsSwitchOf(LightsModule& m, int index)
{
    switch (index)
    {
    case 0: return &m.enabled;
    case 2: return &m.randomDistribution;
    case 3: return &m.color;
    case 4: return &m.range;
    case 5: return &m.intensity;
    default: return nullptr;
    }
}
} // namespace

void LightsModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    AddRows(entries, kLightsRows, kLightsRowCount);
}

float LightsModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    LightsModule& m = system.GetModules().lights;
    // Null here is not an error; it sends ratio and the curve scalars to the switch below, where
    // an unknown index reads as 0.
    if (const bool* on = LightsSwitchOf(m, index))
        return property_rules::FromBool(*on);
    switch (index)
    {
    case 1: return m.ratio;
    case 6: return m.rangeCurve.scalar;
    case 7: return m.rangeCurve.minScalar;
    case 8: return m.intensityCurve.scalar;
    case 9: return m.intensityCurve.minScalar;
    default: return 0.0f;
    }
}

void LightsModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // Checked before the sync, so an unknown index has no effect at all.
    if (index < 0 || index >= kLightsRowCount)
        return;
    ParticleSystem::SyncJobs(system, false);
    LightsModule& m = system.GetModules().lights;
    if (bool* on = LightsSwitchOf(m, index))
    {
        *on = property_rules::IsOn(value);
        return;
    }
    // The multiplier curves stay at or above 0.
    switch (index)
    {
    // The ratio is a fraction, so 1.7 is stored as 1.
    case 1: m.ratio = property_rules::Clamp(value, 0.0f, 1.0f); break;
    case 6:
    case 7: property_rules::WriteCurveScalar(m.rangeCurve, index == 7, value, 0.0f, property_rules::kNoLimit); break;
    case 8:
    case 9:
        property_rules::WriteCurveScalar(m.intensityCurve, index == 9, value, 0.0f, property_rules::kNoLimit);
        break;
    default: break;
    }
}
