#pragma once
// The engine's start-up and shutdown as the shell drives them.

// Before anything else of the engine: logs the build banner, reads the boot options
// ("<bundle>/Data/boot.config", then the arguments after the program name), records the
// arguments as the engine command line, then brings the runtime up (main thread, memory
// manager, static start-up callbacks).
void TevraPreInit(int argc, const char* const* argv, const char* bundleFolder);

// Stores pending preferences, runs the static shutdown callbacks and releases the log's
// listeners.
void TevraPlayerShutdown();
