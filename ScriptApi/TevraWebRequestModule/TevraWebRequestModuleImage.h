#pragma once
// The web-request script module, "TevraEngine.TevraWebRequestModule.dll": the certificate
// handler base class and the helper that resolves redirect locations.
namespace TevraEngine
{
inline constexpr const char* kTevraWebRequestModuleImageName = "TevraEngine.TevraWebRequestModule.dll";
} // namespace TevraEngine
