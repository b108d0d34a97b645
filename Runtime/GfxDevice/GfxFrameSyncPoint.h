#pragma once
// The frame sync point: once a frame, at the point the boot option "gfx-jobs-sync" names (end of
// frame, after script update, after script late update, or while waiting for present), the main
// thread waits for the device's pending job fences and ends the frame's geometry work.
//
//   InitFrameSyncPoint(device);                              // at creation
//   SyncGfxDeviceAtFrameSyncPoint(kFrameSyncEndOfFrame);     // where the player reaches a point
class GfxDevice;

// The point a "gfx-jobs-sync" text names ("end-of-frame" 0, "after-script-update" 1,
// "after-script-late-update" 2, "wait-for-present" 3, ASCII case ignored), or defaultPoint for
// null or any other text.
int ParseFrameSyncPoint(const char* text, int defaultPoint);
// The device's default point, replaced by the one "gfx-jobs-sync" names.
void InitFrameSyncPoint(GfxDevice& device);
// Syncs when point is the main-thread device's frame sync point or kFrameSyncForce.
void SyncGfxDeviceAtFrameSyncPoint(int point);
void GfxDeviceFrameSyncCleanup();
