#pragma once
// The shared-internals script module, "TevraEngine.SharedInternalsModule.dll": the text
// formatting every engine value type's text form goes through.
namespace TevraEngine
{
inline constexpr const char* kSharedInternalsModuleImageName = "TevraEngine.SharedInternalsModule.dll";
} // namespace TevraEngine
