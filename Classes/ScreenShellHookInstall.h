#pragma once
// Hands the engine's screen code the shell's answers: the main screen's frame rate and
// brightness, the rendering sizes of the listed displays. Called when the display manager
// starts; again is harmless.
void InstallScreenShellHooks();
