#pragma once
// The texture-sheet module's animatable properties, by row: "UVModule.enabled", the scalars of
// "frameOverTime" and "startFrame", "fps" and the two ends of "speedRange". The particle
// property binding registers every row under its name's CRC-32.
//
//   UVModulePropertyBindings::SetValue(system, 5, 24.0f); // "UVModule.fps"
//
// Main thread; a write waits for the system's jobs first.
class ParticleSystem;

class UVModulePropertyBindings
{
public:
    static constexpr int kCount = 8;
    static const char* GetName(int row);
    static bool IsBool(int row) { return row == 0; }
    static float GetValue(ParticleSystem& system, int row);
    // Applies the setting's clamp; rows outside the table change nothing.
    static void SetValue(ParticleSystem& system, int row, float value);
};
