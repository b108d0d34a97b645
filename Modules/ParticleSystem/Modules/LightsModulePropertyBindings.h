#pragma once
// The lights module's animatable properties, by row: "LightsModule.enabled", "ratio", the four
// switches under their property names ("randomDistribution", "useParticleColor",
// "sizeAffectsRange", "alphaAffectsIntensity") and the scalars of the range and intensity
// curves. The particle property binding registers every row under its name's CRC-32.
//
//   LightsModulePropertyBindings::SetValue(system, 1, 0.25f); // "LightsModule.ratio"
//
// Main thread; a write waits for the system's job first.
class ParticleSystem;

class LightsModulePropertyBindings
{
public:
    static constexpr int kCount = 10;
    static const char* GetName(int row);
    static bool IsBool(int row) { return row == 0 || (row >= 2 && row <= 5); }
    static float GetValue(ParticleSystem& system, int row);
    // Applies the setting's clamp; rows outside the table change nothing.
    static void SetValue(ParticleSystem& system, int row, float value);
};
