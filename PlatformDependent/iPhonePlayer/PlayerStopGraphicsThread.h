#pragma once
// A step of the engine's shutdown: a threaded graphics client's render thread hands the real
// device back to the calling thread and ends, so that the rest of the graphics clean-up (and the
// device's destruction) runs single-threaded on the thread that owns the device. Nothing without
// a device or with a device that is not a threaded client; it stops a render thread once per
// process (later calls do nothing, whatever device is installed by then).
//
//   PlayerStopGraphicsThread();
//   CleanupEngine();

void PlayerStopGraphicsThread();
// Lets the next call stop a render thread again (tests that install several devices).
void ResetPlayerStopGraphicsThread();
