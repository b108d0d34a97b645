#pragma once
// The frame rate scripts ask for (Application.targetFrameRate): -1 until one is set. Setting it
// tells the shell, which paces its frames by it.
//
//   SetTargetFrameRateChangedCallback(&ShellFramerateChangeCallback);   // the shell, at launch
//   SetTargetFrameRate(60);
//
// Main thread only.

int GetTargetFrameRate();
// Stores the rate and passes it to the changed callback, when one is installed.
void SetTargetFrameRate(int framesPerSecond);
void SetTargetFrameRateChangedCallback(void (*callback)(int framesPerSecond));
