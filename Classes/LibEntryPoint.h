#pragma once
// The engine's launch entries as the application shell calls them: start-up in order, the
// per-frame entry, pause and focus, and cleanup. Main thread only.
//
//   TevraPreInit (PlayerStartup.h)   boot options, runtime start-up
//   TevraLaunchNoGraphics(bundle)    scripting runtime, "res:" assets, engine without graphics
//   TevraLaunchGraphics()            graphics device and the engine's graphics half
//   TevraLoadFirstScene()            the first scene of the build settings
//   TevraFrame()                     each frame
//   TevraCleanup()                   at termination, or after a quit or unload request
//
// A start-up step that fails prints "   <what> failed" to standard output and ends the process
// with status 1. After TevraCleanup every entry but TevraPreInit does nothing: a stopped engine
// is never touched again and never cleaned up twice.

// Starts the scripting runtime on "<bundle>/Data/Managed"; on failure prints
// "   OSKREL initialization failed" and exits with 1. Then mounts "res:", and initialises the
// engine without graphics on "<bundle>/Data"; on failure prints
// "   engine initialization failed" and exits with 1.
void TevraLaunchNoGraphics(const char* bundlePath);
// The launch's first step: the scripting runtime on "<bundle>/Data/Managed"; on failure prints
// "   OSKREL initialization failed" and exits with 1.
void TevraStartScriptingRuntime(const char* bundlePath);
// Creates the graphics device (headless: renderer 4, which draws nothing); on failure prints
// "   gfx device intialization failed" and exits with 1. Then the screen manager's blit texture,
// the engine's graphics half and the
// other global managers; on failure prints "   gfx intialization failed" and exits with 1.
void TevraLaunchGraphics();
// Loads the first scene of the build settings ("level0") before returning; with the start-up
// splash enabled, starts loading it instead and lets it activate once the splash fades. On
// failure prints "   first scene load failed" and exits with 1.
void TevraLoadFirstScene();
// True once the first scene is active: at once without the start-up splash, otherwise in the
// frame that finishes its activation after the splash began to fade.
bool TevraIsFirstSceneLoaded();
// One frame: the loading that runs each frame, then the frame drawn and presented on the device
// unless rendering is skipped.
void TevraFrame();
void TevraFrameEx(bool skipRendering);
bool TevraIsPaused();
// Before each frame: reads the motion sensors (gyroscope and device motion, then the
// accelerometer) and settles the frame's touches; nothing while the player is not running or
// the start-up splash has not finished.
void TevraPollDevices();
// Pause and resume. Each warns on standard output when called off the main thread, and carries on.
// TevraPause broadcasts "OnApplicationPause" with paused to the game objects, unless a prepare
// entry already arranged for it, then pauses (state 2) or resumes (state 0) the player and stores
// the preferences.
void TevraPause(bool paused);
// Arrange for "OnApplicationPause" true / false to go out with the next frame's platform events:
// nothing when already paused / not paused. A resume while the pause is still pending is marked
// too (the frame sends both, in order); a pause while the resume is still pending drops the
// resume instead (scripts were never told of it). Either way the pause entry that follows sends
// nothing itself.
void TevraPrepareToPause();
void TevraPrepareToResume();
// The application gained or lost focus (repeated values are ignored).
void TevraSetFocus(bool focused);
// The system is short of memory: runs the player's low-memory callbacks.
void TevraLowMemory();
// Unloads "res:", quits the player (which stops the scripting runtime), removes the graphics
// device (its render thread has presented its last frame then), runs the hook below and shuts
// the runtime and its memory down. Once only.
void TevraCleanup();
// Threads of the shell's own that use the engine's memory (every allocation does: the global
// operator new is the engine's), such as the PNG frame writer, must end before that memory goes.
// TevraCleanup calls the hook once nothing is drawn or presented any more and before the runtime
// shuts down, whether the run ends by termination, a quit or an unload. Null removes it.
void SetTevraBeforeShutdownHook(void (*hook)(void* userData), void* userData);
// For tests that launch the player, take its engine down themselves and keep the process: forgets
// the launch, so that the next test launches anew (the player itself launches once a process).
void TevraForgetLaunchForTests();
// Launched and not yet cleaned up.
bool TevraIsRunning();

// The rendering-API codes shared with the shell.
enum TevraRenderingAPI
{
    kTevraRenderingAPINone = 0,
    kTevraRenderingAPIOpenGLES2 = 2,
    kTevraRenderingAPIOpenGLES3 = 3,
    kTevraRenderingAPIMetal = 4,
};

// Writes at most max codes for the build settings' graphics APIs, in their order (renderer ids 8,
// 11, 16 become codes 2, 3, 4; others are skipped); when none is known, the single code 2.
// Returns the number written; 0 when max is below 1 or out is null.
int TevraGetRequestedRenderingAPIs(int max, int* out);

// Mounts the asset-catalog file system ("res:" reads "<bundle>/Assets/<name>") on the virtual
// file system; false when it is already mounted. TevraCleanup unmounts it.
bool TevraMountAssetCatalog(const char* bundlePath);
void TevraUnmountAssetCatalog();
bool IsAssetCatalogMounted();
