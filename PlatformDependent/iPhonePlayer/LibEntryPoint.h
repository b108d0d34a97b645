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
// with status 1.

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
