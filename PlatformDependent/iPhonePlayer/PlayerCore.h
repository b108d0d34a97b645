#pragma once
// The runtime beneath the engine, brought up once per process before anything else of it and
// taken down last: the player, the test executables, the benchmark programs and the data tools
// all start with PlayerStartupCore.
//
//   PlayerStartupCore();
//   ... InitializeEngineNoGraphics() ... CleanupEngine() ...
//   PlayerShutdownCore();

// Records the calling thread as the main thread, initialises the memory manager, gives the
// entropy source its device identifier and runs the static start-up callbacks. A second call
// does nothing.
void PlayerStartupCore();
bool IsPlayerCoreStarted();

// When started: runs the static shutdown callbacks and releases the log's listeners.
void PlayerShutdownCore();
