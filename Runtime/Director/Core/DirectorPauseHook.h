#pragma once
// How the player's pause reaches the director, which sits above the player: the director installs
// its pause at start-up; the player calls SetDirectorPaused whenever the application's pause
// changes. The last state is kept either way, so a director made later starts from it.
//
//   SetDirectorPaused(true);   // the player pauses
//
// Main thread only.
typedef void (*DirectorPauseFunction)(bool paused);

// Null uninstalls.
void SetDirectorPauseHook(DirectorPauseFunction function);
void SetDirectorPaused(bool paused);
bool IsDirectorPaused();
