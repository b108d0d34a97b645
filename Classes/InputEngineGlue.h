#pragma once
// Connects the shell's input sources to the engine at launch: the input entries go to the
// platform input glue and the new input back end, the game controllers are polled at the end of
// every touch frame, and the controller names come from the connected controllers.
void InstallShellInputGlue();
