#pragma once
// The animation module's registration (run once by the static start-up walk) and its phases.
void RegisterModule_Animation();
// Installs the clip-changed callback, the animation manager and its player-loop steps; a second
// call does nothing.
void InitializeAnimationModule();
// Undoes the initialisation; nothing without one.
void CleanupAnimationModule();
bool IsAnimationModuleInitialized();
