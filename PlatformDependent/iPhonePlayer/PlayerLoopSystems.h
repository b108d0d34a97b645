#pragma once
// The player's own systems of the player loop that need no graphics device: the background
// work's main-thread callbacks, the platform events, the mouse-in-window check, the queued
// messages to named game objects, the scripts' synchronization-context tasks, the frame-started
// hooks (ahead of the scripts' before-render callbacks), the canvas hooks, the post-present hook
// and the memory manager's frame maintenance.
// The rendering systems are installed with the graphics (PlayerRendering.h).
//
//   PlayerRegisterLoopSystems();   // once the engine is initialised, before the first frame

void PlayerRegisterLoopSystems();
