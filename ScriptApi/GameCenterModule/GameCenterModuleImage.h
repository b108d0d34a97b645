#pragma once
// The social script module, "TevraEngine.GameCenterModule.dll": the social facade, its records,
// and the Game Center platform that reaches the engine's Game Center back end through internal
// calls.
namespace TevraEngine
{
inline constexpr const char* kGameCenterModuleImageName = "TevraEngine.GameCenterModule.dll";
inline constexpr const char* kSocialPlatformsNamespace = "TevraEngine.SocialPlatforms";
inline constexpr const char* kGameCenterNamespace = "TevraEngine.SocialPlatforms.GameCenter";
} // namespace TevraEngine
