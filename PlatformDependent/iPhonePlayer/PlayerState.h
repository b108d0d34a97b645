#pragma once
// The player's run state (0 running, 1 a state not entered from paused, 2 paused), its focus,
// the low-memory notice and the quit decision:
//
//   GetPlayerPauseStateCallbacks().Register(&OnPaused);   // OnPaused(true) on pausing
//   PlayerSetState(2, true);                              // pauses, tells the callbacks
//   PlayerSetFocus(false, false);                         // "OnApplicationFocus" false
//   if (PlayerHandleQuit(false)) ...                      // "OnApplicationQuit", then unloads
//
// Main thread only.
#include "Runtime/Utilities/CallbackArray.h"

enum
{
    kPlayerRunning = 0,
    kPlayerStateOne = 1,
    kPlayerPaused = 2,
};

int PlayerGetState();
// Stores the state with no side effects (the cleanup's forced pause).
void PlayerSetStateDirect(int state);
// Changes the state with its side effects. Nothing happens for the current state, for 1 while
// paused, or while no build settings are loaded. With notify, a change to 0 or 2 runs the
// pause-state callbacks with whether the player is now paused.
void PlayerSetState(int newState, bool notify);
// Runs with (paused) on every notified change of the run state.
CallbackArray1<bool>& GetPlayerPauseStateCallbacks();

// Remembers the focus and broadcasts "OnApplicationFocus" with it to the game objects. Nothing
// while no build settings are loaded, nor for the value last given unless forced.
void PlayerSetFocus(bool focused, bool force);
// The last focus given (0 before any).
int PlayerGetFocus();

// Runs the low-memory callbacks.
void PlayerLowMemory();
CallbackArray& GetPlayerLowMemoryCallbacks();

// Broadcasts "OnApplicationQuit" and decides whether the quit goes ahead: true at once without
// player settings; otherwise with force or when the input manager's quit or unload request is
// still set, after which loading stops and every loaded scene is unloaded.
bool PlayerHandleQuit(bool force);
