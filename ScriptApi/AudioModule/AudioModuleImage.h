#pragma once
// The audio script module, "TevraEngine.AudioModule.dll": audio sources and clips. Its classes
// reach the engine through the audio module's internal calls.
namespace TevraEngine
{
inline constexpr const char* kAudioModuleImageName = "TevraEngine.AudioModule.dll";
} // namespace TevraEngine
