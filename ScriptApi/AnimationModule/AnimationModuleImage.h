#pragma once
// The animation script module, "TevraEngine.AnimationModule.dll": the legacy animation component
// and its states. Its classes reach the engine through the animation internal calls.
namespace TevraEngine
{
inline constexpr const char* kAnimationModuleImageName = "TevraEngine.AnimationModule.dll";
} // namespace TevraEngine
