/*
 * Exposes the external forces switch and the two multiplier scalars as floats addressed by index,
 * with AddEntries publishing the table whose order GetValue and SetValue follow.
 */
#include "Modules/ParticleSystem/ExternalForcesModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// A row's position is the index used in GetValue and SetValue, so adding or moving a row means
// changing their cases too.
const PropertyTableRow kExternalForcesRows[] = {
    {"ExternalForcesModule.enabled", true},
    {"ExternalForcesModule.multiplierCurve.scalar", false},
    {"ExternalForcesModule.multiplierCurve.minScalar", false},
};
} // namespace

void ExternalForcesModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    AddRows(entries, kExternalForcesRows, 3);
}

float ExternalForcesModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    const ExternalForcesModule& m = system.GetModules().externalForces;
    switch (index)
    {
    case 0: return property_rules::FromBool(m.enabled);
    case 1: return m.multiplierCurve.scalar;
    case 2: return m.multiplierCurve.minScalar;
    default: return 0.0f;
    }
}

void ExternalForcesModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // An index outside 0 to 2 returns before the sync and changes nothing.
    if (index < 0 || index > 2)
        return;
    ParticleSystem::SyncJobs(system, false);
    ExternalForcesModule& m = system.GetModules().externalForces;
    // Past the switch, index 1 writes scalar and index 2 writes minScalar.
    if (index == 0)
        m.enabled = property_rules::IsOn(value);
    else
        property_rules::WriteCurveScalar(m.multiplierCurve, index == 2, value, 0.0f, property_rules::kNoLimit);
}
