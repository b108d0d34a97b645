#pragma once
// The low-level networking module's manager. Nothing in this build creates one: its shutdown
// (a static cleanup) finds none and does nothing, and the pause notice is never given.
class PradlinkManager;

// The manager, when one exists (never in this build).
PradlinkManager* GetPradlinkManager();
// The pause-state listener: logs that the network keeps working while the application is
// suspended, when a manager with a running host manager exists.
void PradlinkPauseListener(bool paused);
// Tears the manager down, when there is one.
void PradlinkManagerShutdown();
