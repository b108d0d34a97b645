#pragma once
// The physics script module, "TevraEngine.PhysicsModule.dll": colliders, rigid bodies, the
// physics queries and their hit records, and collisions. Its classes reach the engine through
// the physics module's internal calls.
namespace TevraEngine
{
inline constexpr const char* kPhysicsModuleImageName = "TevraEngine.PhysicsModule.dll";
} // namespace TevraEngine
