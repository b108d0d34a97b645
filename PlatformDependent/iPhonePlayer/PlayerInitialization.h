#pragma once
// The player's launch steps over the engine's initialisation, and its cleanup:
//
//   if (!PlayerInitEngineNoGraphics(bundle + "/Data", bundle))   // message printed
//       exit(1);
//   ... the graphics device is created ...
//   if (!PlayerInitEngineGraphics())
//       exit(1);
//   PlayerLoadFirstScene(false);
//   ...
//   PlayerCleanup(true);
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/CallbackArray.h"

class LoadSceneOperation;

// Offers the native-debugger pause, makes dataPath the folder relative paths resolve against,
// initialises the engine (InitializeEngineNoGraphics), points the built-in resource files at the
// application folder, mounts "<dataPath>/data.tevra3d" when it exists and loads the early
// managers of "globalgamemanagers". False after printing why.
bool PlayerInitEngineNoGraphics(const core::string& dataPath, const core::string& applicationPath);
// Run at the end of a PlayerInitEngineNoGraphics that succeeded, once the early managers are
// loaded.
CallbackArray& GetPlayerAfterNoGraphicsInitCallbacks();

// Once the graphics device exists: the engine's graphics half, the device's minimum-API check
// ("PlayerInitEngineGraphics: GPU not supported; <why>"), the managed-debugger pause, the other
// global managers with the preload data of "globalgamemanagers.assets", sRGB writes on the
// device in the linear colour space, then afterPlayerGraphicsInit. False after printing why.
bool PlayerInitEngineGraphics();

// The scene the player starts with: the build settings' scene of that name or path (as
// BuildSettings::GetSceneIndex matches it) in place of the list's first; empty for the first.
void PlayerSetFirstSceneName(const core::string& name);
const core::string& PlayerGetFirstSceneName();
// The build index of the scene the player starts with: 0 without a name, the named scene's
// index, or -1 when the build settings are not loaded or list no scene of that name.
int PlayerGetFirstSceneIndex();

// Raises beforeFirstSceneLoad, then loads the scene the player starts with (the build settings'
// first unless PlayerSetFirstSceneName named another) as "level<index>" with
// "sharedassets<index>.assets" in first-scene mode: at once when async is false, else as a
// queued operation returned in outOperation (the caller's reference). False with an error when
// no build settings are loaded, when they list no scene or none of the name asked for, or when
// the scene cannot be read.
bool PlayerLoadFirstScene(bool async, LoadSceneOperation** outOperation = nullptr);

// Quits: pauses the player, broadcasts "OnApplicationQuit" (PlayerHandleQuit: stops loading and
// unloads the scenes), flushes the preferences, shuts the engine down (CleanupEngine) and then
// the scripting runtime. A quit that does not go ahead leaves the player running and returns
// false; a second call does nothing and returns false.
bool PlayerCleanup(bool force);
