#pragma once
// The particle system script module, "TevraEngine.ParticleSystemModule.dll". Its classes reach the
// engine through the particle system module's internal calls.
namespace TevraEngine
{
inline constexpr const char* kParticleSystemModuleImageName = "TevraEngine.ParticleSystemModule.dll";
} // namespace TevraEngine
