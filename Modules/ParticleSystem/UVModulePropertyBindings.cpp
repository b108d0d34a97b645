/*
 * Lets animation read and write eight settings of the texture-sheet module as floats, addressed by
 * row number. The row table, the getter and the setter share one numbering, so a new or moved row
 * has to change in all three.
 */
#include "Modules/ParticleSystem/UVModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// A row's position is its index: "UVModule.fps" is row 5 and case 5 in both switches. Only the
// on/off row carries true.
const PropertyTableRow kUVRows[] = {
    {"UVModule.enabled", true},
    {"UVModule.frameOverTime.scalar", false},
    {"UVModule.frameOverTime.minScalar", false},
    {"UVModule.startFrame.scalar", false},
    {"UVModule.startFrame.minScalar", false},
    {"UVModule.fps", false},
    {"UVModule.speedRange.x", false},
    {"UVModule.speedRange.y", false},
};
} // namespace

void UVModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    AddRows(entries, kUVRows, 8);
}

float UVModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    const UVModule& m = system.GetModules().uv;
    switch (index)
    {
    case 0: return property_rules::FromBool(m.enabled);
    case 1: return m.frameOverTime.scalar;
    case 2: return m.frameOverTime.minScalar;
    case 3: return m.startFrame.scalar;
    case 4: return m.startFrame.minScalar;
    case 5: return m.fps;
    case 6: return m.speedRange.x;
    case 7: return m.speedRange.y;
    default: return 0.0f;
    }
}

void UVModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // Rejected before the sync, so a bad index doesn't wait for jobs. The default case below
    // relies on this check to see only 6 and 7.
    if (index < 0 || index > 7)
        return;
    ParticleSystem::SyncJobs(system, true);
    UVModule& m = system.GetModules().uv;
    switch (index)
    {
    case 0: m.enabled = property_rules::IsOn(value); break;
    case 1:
    case 2: property_rules::WriteCurveScalar(m.frameOverTime, index == 2, value, 0.0f, 0.9999f); break;
    case 3:
    case 4: property_rules::WriteCurveScalar(m.startFrame, index == 4, value, 0.0f, 0.9999f); break;
    case 5: m.fps = property_rules::Clamp(value, 0.0001f, 100000.0f); break;
    // The value is stored raw and then clamped, so writing -2 to either end leaves 0.
    default:
        (index == 6 ? m.speedRange.x : m.speedRange.y) = value;
        // The range's two ends are kept together.
        m.speedRange.x = property_rules::Clamp(m.speedRange.x, 0.0f, property_rules::kNoLimit);
        m.speedRange.y = property_rules::Clamp(m.speedRange.y, 0.0f, property_rules::kNoLimit);
        break;
    }
}
