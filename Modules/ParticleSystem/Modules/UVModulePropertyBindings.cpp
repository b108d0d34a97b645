/*
 * Gives the animation system access to eight texture-sheet settings as plain floats, addressed by
 * row number. The name table and the switches of GetValue and SetValue share one numbering, so a
 * new or moved row has to change in all three, along with kCount. Writes wait for running jobs and
 * then apply the limits; reads do neither.
 */
#include "Modules/ParticleSystem/Modules/UVModulePropertyBindings.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
const char* const kUVPropertyNames[UVModulePropertyBindings::kCount] = {
    "UVModule.enabled",           "UVModule.frameOverTime.scalar", "UVModule.frameOverTime.minScalar",
    "UVModule.startFrame.scalar", "UVModule.startFrame.minScalar", "UVModule.fps",
    "UVModule.speedRange.x",      "UVModule.speedRange.y"};

// A sheet position: both scalars within [0, 0.9999].
void WriteSheetPosition(MinMaxCurve& curve, bool minScalar, float value)
{
    (minScalar ? curve.minScalar : curve.scalar) = value;
    curve.RebuildOptimized();
    curve.scalar = std::clamp(curve.scalar, 0.0f, 0.9999f);
    curve.minScalar = std::clamp(curve.minScalar, 0.0f, 0.9999f);
    // The limits may just have changed the scalars, so the optimized form is built again from the
    // final values.
    curve.RebuildOptimized();
}
} // namespace

const char* UVModulePropertyBindings::GetName(int row)
{
    return row >= 0 && row < kCount ? kUVPropertyNames[row] : "";
}

float UVModulePropertyBindings::GetValue(ParticleSystem& system, int row)
{
    const UVModule& m = system.GetModules().uv;
    switch (row)
    {
    case 0: return m.enabled ? 1.0f : 0.0f;
    case 1: return m.frameOverTime.scalar;
    case 2: return m.frameOverTime.minScalar;
    case 3: return m.startFrame.scalar;
    case 4: return m.startFrame.minScalar;
    case 5: return m.fps;
    case 6: return m.speedRange.x;
    case 7: return m.speedRange.y;
    // An unknown row reads as 0, which a caller cannot tell from a setting that really is 0.
    default: return 0.0f;
    }
}

void UVModulePropertyBindings::SetValue(ParticleSystem& system, int row, float value)
{
    // The render-time pass reads these settings too.
    ParticleSystem::SyncJobs(system, true);
    UVModule& m = system.GetModules().uv;
    switch (row)
    {
    // An animated float rarely lands on exact zero, so a small band around it counts as off:
    // 0.0005 is off, 0.5 and -1 are on.
    case 0: m.enabled = value > 0.001f || value < -0.001f; break;
    case 1: WriteSheetPosition(m.frameOverTime, false, value); break;
    case 2: WriteSheetPosition(m.frameOverTime, true, value); break;
    case 3: WriteSheetPosition(m.startFrame, false, value); break;
    case 4: WriteSheetPosition(m.startFrame, true, value); break;
    // The lower limit keeps the rate above zero: a written 0 becomes 0.0001.
    case 5: m.fps = std::clamp(value, 0.0001f, 100000.0f); break;
    case 6:
    case 7:
        (row == 6 ? m.speedRange.x : m.speedRange.y) = value;
        // Both ends are limited whichever one was written; their order is not enforced, so x may
        // exceed y.
        m.speedRange.x = std::max(m.speedRange.x, 0.0f);
        m.speedRange.y = std::max(m.speedRange.y, 0.0f);
        break;
    default: break;
    }
}
