#pragma once
// The shared-internals script module, "TevraEngine.SharedInternalsModule.dll": the text
// formatting every engine value type's text form goes through, and the binding attributes
// that mark how script members map to native code.
namespace TevraEngine
{
inline constexpr const char* kSharedInternalsModuleImageName = "TevraEngine.SharedInternalsModule.dll";
} // namespace TevraEngine
