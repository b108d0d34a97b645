#pragma once
// The GI kit's host services: its allocator forwards to the engine's with the GI memory label, and
// its error reports go to the engine's log as errors. Installed from the runtime's start-up to its
// shutdown.
void InstallEnlightenKitServices();
void UninstallEnlightenKitServices();
