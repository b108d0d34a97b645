/*
 * Maps 30 consecutive indices to the main module's settings and start values. Indices 0 to 2 live
 * in the system's read-only state, the others in the initial module. GetValue and SetValue share
 * InitialCurve and InitialColorChannel to turn an index into the curve or channel it means, so
 * reads and writes reach the same field. The index arithmetic in those helpers depends on the
 * order of the table rows.
 */
#include "Modules/ParticleSystem/InitialModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
using property_rules::kNoLimit;

// Indices 3 to 18 are scalar and minScalar pairs, 19 to 26 are two colors of four channels, 27
// stands alone, and 28 and 29 are one more pair. Moving a row breaks the arithmetic below even
// though the row count still matches.
const PropertyTableRow kInitialRows[] = {
    {"looping", true},
    {"simulationSpeed", false},
    {"startDelay", false},
    {"InitialModule.startLifetime.scalar", false},
    {"InitialModule.startLifetime.minScalar", false},
    {"InitialModule.startSpeed.scalar", false},
    {"InitialModule.startSpeed.minScalar", false},
    {"InitialModule.startSize.scalar", false},
    {"InitialModule.startSize.minScalar", false},
    {"InitialModule.startSizeY.scalar", false},
    {"InitialModule.startSizeY.minScalar", false},
    {"InitialModule.startSizeZ.scalar", false},
    {"InitialModule.startSizeZ.minScalar", false},
    {"InitialModule.startRotationX.scalar", false},
    {"InitialModule.startRotationX.minScalar", false},
    {"InitialModule.startRotationY.scalar", false},
    {"InitialModule.startRotationY.minScalar", false},
    {"InitialModule.startRotation.scalar", false},
    {"InitialModule.startRotation.minScalar", false},
    {"InitialModule.startColor.minColor.r", false},
    {"InitialModule.startColor.minColor.g", false},
    {"InitialModule.startColor.minColor.b", false},
    {"InitialModule.startColor.minColor.a", false},
    {"InitialModule.startColor.maxColor.r", false},
    {"InitialModule.startColor.maxColor.g", false},
    {"InitialModule.startColor.maxColor.b", false},
    {"InitialModule.startColor.maxColor.a", false},
    {"InitialModule.randomizeRotationDirection", false},
    {"InitialModule.gravityModifier.scalar", false},
    {"InitialModule.gravityModifier.minScalar", false},
};
constexpr int kInitialRowCount = sizeof(kInitialRows) / sizeof(kInitialRows[0]);
// Catches an added or removed row, since the functions below use literal indices.
static_assert(kInitialRowCount == 30, "the main module has 30 animatable properties");

// The curve of rows 3 to 18 and 28, 29, with its bounds.
MinMaxCurve* InitialCurve(InitialModule& m, int index, float& low, float& high)
{
    // The same bound as MinMaxCurve::ClampAngle: 100000 degrees in radians.
    constexpr float kAngle = 1745.3292f;
    if (index >= 28)
    {
        low = -100000.0f, high = 100000.0f;
        return &m.gravityModifier;
    }
    // Two rows share a curve, so index 9 and index 10 both give 3, which is startSizeY. Other
    // indices would fall into the default case and yield startRotation, so callers check the range
    // first.
    switch ((index - 3) / 2)
    {
    case 0: low = 0.0001f, high = kNoLimit; return &m.startLifetime;
    case 1: low = -100000.0f, high = 100000.0f; return &m.startSpeed;
    case 2: low = 0.0f, high = 100000.0f; return &m.startSize;
    case 3: low = 0.0f, high = 100000.0f; return &m.startSizeY;
    case 4: low = 0.0f, high = 100000.0f; return &m.startSizeZ;
    case 5: low = -kAngle, high = kAngle; return &m.startRotationX;
    case 6: low = -kAngle, high = kAngle; return &m.startRotationY;
    default: low = -kAngle, high = kAngle; return &m.startRotation;
    }
}

float* InitialColorChannel(InitialModule& m, int index)
{
    // Index 24 gives channel 1 and, being at least 23, maxColor, so it means maxColor.g. Stepping
    // from r needs the four channels to lie one after another as floats.
    const int channel = (index - 19) % 4;
    ColorRGBAf& color = index < 23 ? m.startColor.minColor : m.startColor.maxColor;
    return &(&color.r)[channel];
}
} // namespace

void InitialModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    AddRows(entries, kInitialRows, kInitialRowCount);
}

float InitialModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    InitialModule& m = system.GetModules().initial;
    const ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
    // Filled by InitialCurve but not used for reading; only SetValue applies the bounds.
    float low = 0, high = 0;
    if (index == 0)
        return property_rules::FromBool(main.looping);
    if (index == 1)
        return main.simulationSpeed;
    if (index == 2)
        return main.startDelay.scalar;
    if ((index >= 3 && index <= 18) || index == 28 || index == 29)
    {
        const MinMaxCurve* curve = InitialCurve(m, index, low, high);
        // Parity picks the half of a pair, so index 8 is startSize.minScalar. The gravity pair
        // starts at an even index, which reverses the parity and needs its own test.
        const bool minScalar = index >= 28 ? index == 29 : index % 2 == 0;
        return minScalar ? curve->minScalar : curve->scalar;
    }
    if (index >= 19 && index <= 26)
        return *InitialColorChannel(m, index);
    if (index == 27)
        return m.randomizeRotationDirection;
    return 0.0f;
}

void InitialModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // Rejecting bad indices here lets the last branch below assume index 27.
    if (index < 0 || index >= kInitialRowCount)
        return;
    ParticleSystem::SyncJobs(system, false);
    InitialModule& m = system.GetModules().initial;
    ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
    float low = 0, high = 0;
    if (index == 0)
        main.looping = property_rules::IsOn(value);
    else if (index == 1)
        main.simulationSpeed = property_rules::Clamp(value, 0.0f, 100.0f);
    else if (index == 2)
    {
        // The scalar is part of the curve's optimized form, so that is rebuilt after the write.
        // EvaluateStartDelay comes last so that it works from the updated curve.
        main.startDelay.scalar = value;
        main.startDelay.RebuildOptimized();
        system.EvaluateStartDelay();
    }
    else if ((index >= 3 && index <= 18) || index == 28 || index == 29)
    {
        MinMaxCurve* curve = InitialCurve(m, index, low, high);
        // Scalars sit at odd indices from 3 to 17, and at 28.
        const bool minScalar = index >= 28 ? index == 29 : index % 2 == 0;
        property_rules::WriteCurveScalar(*curve, minScalar, value, low, high);
    }
    else if (index <= 26)
        *InitialColorChannel(m, index) = value;
    else
        m.randomizeRotationDirection = property_rules::Clamp(value, 0.0f, 1.0f);
}
