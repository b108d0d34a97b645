#pragma once
// The legacy input module: registers with the module registry, puts the dispatch of mouse
// events to scripts in the player loop when it initialises, and supplies the internal calls of
// the script-side input class.
//
//   RegisterModule_InputLegacy();   // with the other module registrations, before start-up
//
// Main thread only.

void RegisterModule_InputLegacy();
void InputLegacyModuleInitialize();
void InputLegacyModuleCleanup();
// Whether the initialisation installed the mouse-event step (and no clean-up forgot it since).
bool IsSendMouseEventsStepInstalled();

// "PreUpdate/SendMouseEvents": while the world plays and the project uses mouse events, calls
// the script method TevraEngine.SendMouseEvents.DoSendMouseEvents(1).
void SendMouseEventsStep();
