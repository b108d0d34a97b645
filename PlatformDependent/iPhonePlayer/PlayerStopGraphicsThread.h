#pragma once
// A step of the engine's shutdown: a threaded graphics client's render thread hands the real
// device back to the calling thread and ends, so that the rest of the graphics clean-up (and the
// device's destruction) runs single-threaded on the thread that owns the device. Nothing without
// a device or with a device that is not a threaded client; a second call finds no render thread.
//
//   PlayerStopGraphicsThread();
//   CleanupEngine();

void PlayerStopGraphicsThread();
