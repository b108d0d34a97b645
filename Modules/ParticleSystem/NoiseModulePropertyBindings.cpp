/*
 * Exposes the noise module's settings to animation as numbered float properties. A property's
 * number is its row in kNoiseRows, and GetValue, SetValue and NoiseCurve all decode that same
 * number by hand. Curve rows go through NoiseCurve, the rest through a switch. Moving or inserting
 * a row therefore means changing the index ranges and cases in all three.
 */
#include "Modules/ParticleSystem/NoiseModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
using property_rules::kNoLimit;

// The flag is true for the two switches, enabled and damping, and false for the numeric rows. Each
// curve has its scalar row directly followed by its minScalar row.
const PropertyTableRow kNoiseRows[] = {
    {"NoiseModule.enabled", true},
    {"NoiseModule.strength.scalar", false},
    {"NoiseModule.strength.minScalar", false},
    {"NoiseModule.strengthY.scalar", false},
    {"NoiseModule.strengthY.minScalar", false},
    {"NoiseModule.strengthZ.scalar", false},
    {"NoiseModule.strengthZ.minScalar", false},
    {"NoiseModule.frequency", false},
    {"NoiseModule.damping", true},
    {"NoiseModule.octaveMultiplier", false},
    {"NoiseModule.octaveScale", false},
    {"NoiseModule.scrollSpeed.scalar", false},
    {"NoiseModule.scrollSpeed.minScalar", false},
    {"NoiseModule.remap.scalar", false},
    {"NoiseModule.remap.minScalar", false},
    {"NoiseModule.remapY.scalar", false},
    {"NoiseModule.remapY.minScalar", false},
    {"NoiseModule.remapZ.scalar", false},
    {"NoiseModule.remapZ.minScalar", false},
    {"NoiseModule.positionAmount.scalar", false},
    {"NoiseModule.positionAmount.minScalar", false},
    {"NoiseModule.rotationAmount.scalar", false},
    {"NoiseModule.rotationAmount.minScalar", false},
    {"NoiseModule.sizeAmount.scalar", false},
    {"NoiseModule.sizeAmount.minScalar", false},
};
constexpr int kNoiseRowCount = sizeof(kNoiseRows) / sizeof(kNoiseRows[0]);
static_assert(kNoiseRowCount == 25, "the noise module has 25 animatable properties");

// The curve of a curve row, with its bounds (the three amounts have none).
MinMaxCurve* NoiseCurve(NoiseModule& m, int index, bool& minScalar, float& low, float& high)
{
    MinMaxCurve* symmetric[] = {&m.strength, &m.strengthY, &m.strengthZ};
    MinMaxCurve* later[] = {&m.scrollSpeed, &m.remap, &m.remapY, &m.remapZ, &m.positionAmount, &m.rotationAmount,
                            &m.sizeAmount};
    low = -100000.0f, high = 100000.0f;
    // Scalars sit on odd rows and minScalars on even ones. Index 4 gives (4 - 1) / 2 = 1, so
    // strengthY, and being even it means minScalar.
    if (index >= 1 && index <= 6)
    {
        minScalar = index % 2 == 0;
        return symmetric[(index - 1) / 2];
    }
    if (index >= 11 && index <= 24)
    {
        minScalar = index % 2 == 0;
        // Index 20 gives (20 - 11) / 2 = 4, which is positionAmount.minScalar. Entries from 4 on
        // are the amounts, whose bounds are lifted.
        const int curve = (index - 11) / 2;
        if (curve >= 4)
            low = -kNoLimit, high = kNoLimit;
        return later[curve];
    }
    // Null tells the callers that the row is no curve and belongs to their switch.
    return nullptr;
}
} // namespace

void NoiseModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    AddRows(entries, kNoiseRows, kNoiseRowCount);
}

float NoiseModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    NoiseModule& m = system.GetModules().noise;
    bool minScalar = false;
    float low = 0, high = 0;
    if (const MinMaxCurve* curve = NoiseCurve(m, index, minScalar, low, high))
        return minScalar ? curve->minScalar : curve->scalar;
    switch (index)
    {
    case 0: return property_rules::FromBool(m.enabled);
    case 7: return m.frequency;
    case 8: return property_rules::FromBool(m.damping);
    case 9: return m.octaveMultiplier;
    case 10: return m.octaveScale;
    default: return 0.0f;
    }
}

void NoiseModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // Rejected before the sync, so an index outside the table neither waits for jobs nor changes
    // anything.
    if (index < 0 || index >= kNoiseRowCount)
        return;
    // The sync comes before the first write, since jobs of this system may be reading the module.
    ParticleSystem::SyncJobs(system, false);
    NoiseModule& m = system.GetModules().noise;
    bool minScalar = false;
    float low = 0, high = 0;
    if (MinMaxCurve* curve = NoiseCurve(m, index, minScalar, low, high))
    {
        property_rules::WriteCurveScalar(*curve, minScalar, value, low, high);
        return;
    }
    switch (index)
    {
    case 0: m.enabled = property_rules::IsOn(value); break;
    // The lower bound keeps the frequency above zero: a written 0 is stored as 0.0001.
    case 7: m.frequency = property_rules::Clamp(value, 0.0001f, 100000.0f); break;
    // The two switches use different tests. A value of 0.2 turns damping on, while enabled follows
    // IsOn.
    case 8: m.damping = value != 0.0f; break;
    case 9: m.octaveMultiplier = property_rules::Clamp(value, 0.0f, 1.0f); break;
    case 10: m.octaveScale = property_rules::Clamp(value, 1.0f, 4.0f); break;
    default: break;
    }
}
