#pragma once
// The navigation script module, "TevraEngine.AIModule.dll" (namespace TevraEngine.AI): the static
// path and position queries, paths and their hit records, and the navigation agent. Its classes
// reach the engine through the navigation module's internal calls.
namespace TevraEngine::AI
{
inline constexpr const char* kAIModuleImageName = "TevraEngine.AIModule.dll";
inline constexpr const char* kAINamespace = "TevraEngine.AI";
} // namespace TevraEngine::AI
