#pragma once
// The legacy input script module, "TevraEngine.InputLegacyModule.dll": the input class scripts
// read axes, mouse buttons, the mouse position and touches through, and the touch record. Its
// classes reach the engine through the input module's internal calls.
namespace TevraEngine
{
inline constexpr const char* kInputLegacyModuleImageName = "TevraEngine.InputLegacyModule.dll";
} // namespace TevraEngine
