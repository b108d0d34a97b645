#pragma once
// The choice of the threading mode at device creation: the boot switches and the machine pick a
// mode, then the renderer adjusts it to what it supports.
//
//   SetGfxThreadingMode(ChooseGfxThreadingMode());
//   const int mode = AdjustGfxThreadingMode(GetGfxThreadingMode(), renderer);
class BootConfigData;

// First match wins: "force-gfx-direct" 0, "force-gfx-st" 1, "force-gfx-mt" 2, a run that is not
// interactive 1, "gfx-disable-mt-rendering" 0, more than one processor 2, else 0.
int ChooseGfxThreadingMode();
// The same rule over given switches and machine facts (tests, tools).
int ChooseGfxThreadingMode(const BootConfigData& options, bool interactive, int processorCount);

// The mode a renderer can run: legacy graphics jobs become native ones on the renderer that
// lacks them (printing why), OpenGL ES runs graphics jobs threaded, native jobs only where the
// renderer has them, and renderers this engine does not drive run direct.
int AdjustGfxThreadingMode(int mode, int renderer);
