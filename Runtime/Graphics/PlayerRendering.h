#pragma once
// The player's drawing and presenting of a frame on the graphics device, and the rendering
// systems of the player loop:
//
//   PlayerRenderOnlyFrame(true);        // before the first scene: draw (the splash) and present
//   InstallPlayerRenderingSystems();    // once the graphics device exists
//
// In present mode 0 (deferred) a frame is presented at the start of the next one, except the
// first, which presents right after drawing; in mode 1 every frame presents right after drawing.
// Main thread only.

// Draws the frame: the off-screen cameras, then for every active display its cameras and the
// per-display hook, then the start-up splash on top with sRGB writes off. Presents it when
// present is set.
// A device in an invalid state that cannot recover skips the frame with a log line.
void PlayerRenderOnlyFrame(bool present);
// Presents the drawn frame between the two calls of the present-bracket hook.
void PlayerPresent();

// PresentBeforeUpdate, ResetFrameStatsAfterPresent, FinishFrameRendering,
// PlayerSendFrameComplete, PresentAfterDraw and ProfilerEndFrame, and the graphics subsystems'
// per-frame steps the player runs: asynchronous uploads, texture streaming, the renderers'
// visibility, update and immediate clearing, custom render textures, the batch-mode update and
// the shader error report.
void InstallPlayerRenderingSystems();
