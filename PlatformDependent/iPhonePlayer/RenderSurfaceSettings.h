#pragma once
// The engine settings that shape a display surface, read by the shell when it builds or
// re-creates one. Each answers a 32-bit integer used as a boolean or a count; without player
// settings every boolean is 0. Main thread only.
//
//   if (TevraRequestedSampleCount() != surface.sampleCount) ... re-create the surface ...

// The player settings' "disableDepthAndStencilBuffers", "preserveFramebufferAlpha",
// "metalFramebufferOnly".
int TevraDepthStencilDisabledSetting();
int TevraPreserveAlphaSetting();
int TevraMetalFramebufferOnlySetting();
// The current quality level's "antiAliasing", at most 4; below 2 (or without quality settings) 1.
int TevraRequestedSampleCount();
// The player settings' colour space is linear.
int TevraLinearColorSpaceActive();
// The active colour gamut is Display P3.
int TevraWideColorActive();
// "framebufferDepthMemorylessMode" 1, or 2 while the lighting's automatic flag is raised, on a
// device with memoryless render textures.
int TevraMemorylessDepthWanted();
// The device draws wide colour and the main screen's gamut is P3 (from system version 10).
int TevraDisplayHasWideGamut();
// Gamut codes: 0 sRGB (always), 3 Display P3 (on a wide-gamut display); others never.
int TevraColorGamutSupported(int gamut);
// The active gamut, chosen once a frame (by the time manager's frame counter): the first gamut of
// the player settings' list that is supported, else 0 (sRGB). Calls within one frame agree even
// when the settings change between them. Before the time manager exists (counter -1) the first
// entry of a list copied once from the settings is answered without a support check.
int GetActiveColorGamut();
// Copies the settings' list into the cached one and caches its first entry (0 when empty).
void RefreshColorGamutCache();
// The first supported gamut of the current settings' list; 0 without settings or when none is.
int FindFirstSupportedColorGamut();
// Forgets the cached list, gamut and frame (as at start-up), for a new run of the player.
void ResetColorGamutCache();
