#pragma once
// The analytics script module, "TevraEngine.TevraAnalyticsModule.dll": the entry points through
// which the native analytics service tells script handlers of session changes and remote
// settings updates, and the script object that owns a native remote-configuration handle.
namespace TevraEngine
{
inline constexpr const char* kTevraAnalyticsModuleImageName = "TevraEngine.TevraAnalyticsModule.dll";
} // namespace TevraEngine
