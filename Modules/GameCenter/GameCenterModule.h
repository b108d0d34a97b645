#pragma once
// The Game Center module: its internal calls, and the player-loop system that delivers the back
// end's queued results ("PostLateUpdate/ExecuteGameCenterCallbacks"), installed by the module's
// initialisation.
//
//   RegisterGameCenterModule();        // with the other module registrations (once)
//   GameCenterModuleInitialize();      // at engine start-up: installs the system (once)
void RegisterGameCenterModule();
void GameCenterModuleInitialize();
void GameCenterModuleCleanup();
bool IsGameCenterModuleInitialized();
