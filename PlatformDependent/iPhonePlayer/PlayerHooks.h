#pragma once
// The player's frame flags and the hooks through which other parts of the engine join the
// player's frame at fixed points. A hook left null is skipped.
//
//   GetPlayerHooks().perDisplayRender = &RenderOverlay;   // at its module's initialisation
//   if (GetPlayerFrameFlags().renderingEnabled) ...
//
// Main thread only.
#include <cstdint>

struct PlayerFrameFlags
{
    // Cleared for the frames the shell runs with rendering skipped; the rendering systems then do
    // nothing.
    bool renderingEnabled = true;
    // A frame was drawn and not yet presented.
    bool frameRendered = true;
    // Honoured, and cleared, by the first PresentAfterDraw: in the deferred-present mode only the
    // first frame presents right after drawing.
    bool presentRightAfterDraw = true;
};
PlayerFrameFlags& GetPlayerFrameFlags();

struct PlayerHooks
{
    void (*canvasUpdate)() = nullptr;
    void (*canvasUpdateEnd)() = nullptr;
    void (*canvasGeometry)() = nullptr;
    void (*canvasGeometryEnd)() = nullptr;
    // Each display the render-only frame draws (its index).
    void (*perDisplayRender)(int displayIndex) = nullptr;
    // Before the start-up splash is drawn on a display.
    void (*splashArea)(int displayIndex) = nullptr;
    // PlayerSendFrameStarted, in this order; then the scripts' before-render callbacks.
    void (*frameStarted)() = nullptr;
    void (*frameStarted2)() = nullptr;
    void (*frameStarted3)() = nullptr;
    // PlayerSendFrameComplete, after the end-of-frame delayed calls.
    void (*frameComplete)() = nullptr;
    // PlayerSendFramePostPresent.
    void (*framePostPresent)() = nullptr;
    // PlayerCleanupCachedData.
    void (*cachedDataCleanup)() = nullptr;
    // ExecuteMainThreadJobs, after the background work's main-thread callbacks: main-thread work
    // of layers above the player (the native records that script finalisers released).
    void (*mainThreadJobs)() = nullptr;
    // Around the present: 1 before, 0 after.
    void (*presentBracket)(int phase) = nullptr;
};
PlayerHooks& GetPlayerHooks();
// Empties every hook and sets the frame flags back to their start (player shutdown, tests).
void ResetPlayerHooks();
