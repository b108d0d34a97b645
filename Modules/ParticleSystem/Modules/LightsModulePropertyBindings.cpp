/*
 * Reads and writes the lights module's settings as plain floats, addressed by row number. SwitchOf
 * handles the on/off rows, and the switch statements of GetValue and SetValue handle the numeric
 * ones. The row is an index into the name table as well, so the table, SwitchOf, both statements
 * and IsBool in the header must change together.
 */
#include "Modules/ParticleSystem/Modules/LightsModulePropertyBindings.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
const char* const kLightsPropertyNames[LightsModulePropertyBindings::kCount] = {
    "LightsModule.enabled",
    "LightsModule.ratio",
    "LightsModule.randomDistribution",
    "LightsModule.useParticleColor",
    "LightsModule.sizeAffectsRange",
    "LightsModule.alphaAffectsIntensity",
    "LightsModule.rangeCurve.scalar",
    "LightsModule.rangeCurve.minScalar",
    "LightsModule.intensityCurve.scalar",
    "LightsModule.intensityCurve.minScalar"};

// A multiplier curve: both scalars at least 0.
void WriteMultiplier(MinMaxCurve& curve, bool minScalar, float value)
{
    (minScalar ? curve.minScalar : curve.scalar) = value;
    // The scalars are limited to 0 or more after this build, so the optimised form is built again
    // from the final values; a written -2 ends as 0.
    curve.RebuildOptimized();
    curve.scalar = std::max(curve.scalar, 0.0f);
    curve.minScalar = std::max(curve.minScalar, 0.0f);
    curve.RebuildOptimized();
}

// Null means the row is not a switch, and the callers then go on to their numeric cases.
bool* SwitchOf(LightsModule& m, int row)
{
    switch (row)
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

const char* LightsModulePropertyBindings::GetName(int row)
{
    return row >= 0 && row < kCount ? kLightsPropertyNames[row] : "";
}

float LightsModulePropertyBindings::GetValue(ParticleSystem& system, int row)
{
    LightsModule& m = system.GetModules().lights;
    if (const bool* on = SwitchOf(m, row))
        return *on ? 1.0f : 0.0f;
    switch (row)
    {
    case 1: return m.ratio;
    case 6: return m.rangeCurve.scalar;
    case 7: return m.rangeCurve.minScalar;
    case 8: return m.intensityCurve.scalar;
    case 9: return m.intensityCurve.minScalar;
    default: return 0.0f;
    }
}

void LightsModulePropertyBindings::SetValue(ParticleSystem& system, int row, float value)
{
    // Waiting comes before any access, so the write cannot change settings under a running update.
    ParticleSystem::SyncJobs(system, false);
    LightsModule& m = system.GetModules().lights;
    // A switch turns on for values more than 0.001 away from zero on either side: 0.5 and -1 are
    // on, 0.0005 is off.
    if (bool* on = SwitchOf(m, row))
    {
        *on = value > 0.001f || value < -0.001f;
        return;
    }
    switch (row)
    {
    case 1: m.ratio = std::clamp(value, 0.0f, 1.0f); break;
    case 6: WriteMultiplier(m.rangeCurve, false, value); break;
    case 7: WriteMultiplier(m.rangeCurve, true, value); break;
    case 8: WriteMultiplier(m.intensityCurve, false, value); break;
    case 9: WriteMultiplier(m.intensityCurve, true, value); break;
    default: break;
    }
}
