#pragma once
// Creation and destruction of the one graphics device, the threading mode it runs in and the
// globals through which the engine reaches it: the main-thread device (GetGfxDevice, in
// GfxDeviceInterface.h), the real device behind it, the thread that owns the real device.
//
//   GfxDevice* device = InitializeGfxDevice(TevraSelectedRenderingAPI());
//   ...
//   DestroyGfxDevice();
#include <cstdint>

class GfxDevice;

// The real device: the main-thread device itself unless a client stands in front of it.
GfxDevice& GetRealGfxDevice();
GfxDevice& GetUncheckedRealGfxDevice();
bool IsRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);

int GetGfxThreadingMode();
void SetGfxThreadingMode(int mode);
// Records the thread that owns the real device and tells the real device, when one exists.
void SetGfxThread(uint64_t threadID);
bool IsGfxThread();
// The calling thread as SetGfxThread takes it.
uint64_t GetCurrentGfxThreadID();

// The device of a renderer, owned by the calling thread; null (logged) for a renderer this
// engine has no device for.
GfxDevice* CreateRealGfxDevice(int renderer);
// The device of a renderer in the current threading mode, adjusted to what the renderer
// supports: the real device in the direct modes, else the threaded client in front of it (with
// a render thread in modes 2 to 4). On failure the mode is restored and null returned.
GfxDevice* CreateGfxDeviceWithMode(int renderer, int flags);
// Sets the device's frame sync point and installs it as the main-thread device (in the direct
// mode also as the real device, owned by the calling thread).
void InstallGfxDevice(GfxDevice& device);
// The renderer of a rendering interface of the shell (0 none, 2 OpenGL ES 2, 3 OpenGL ES 3,
// 4 Metal): OpenGL ES 2 is 8, OpenGL ES 3 11, Metal 16, anything else the null device's 4.
int GetRendererForRenderingAPI(int renderingAPI);
// Start-up with graphics: chooses the threading mode, creates the device of the shell's
// rendering interface, sets its frame sync point and installs it. Null (the globals untouched)
// when creation fails or a device is already installed.
GfxDevice* InitializeGfxDevice(int renderingAPI);

// Shutdown: destroys the main-thread device (and the real one behind it) and releases the
// texture ID map. Nothing to do without a device.
void DestroyGfxDevice();
// Owners of device resources outside the graphics layer (module-level buffer pools) release
// them here: DestroyGfxDevice calls each registered function once, in registration order, while
// the device (and its render thread) can still delete them. Registering twice keeps one entry.
typedef void (*GfxDeviceCleanupCallback)();
void AddGfxDeviceCleanupCallback(GfxDeviceCleanupCallback callback);
void RemoveGfxDeviceCleanupCallback(GfxDeviceCleanupCallback callback);
// Destroys the real device alone (the render thread, as it ends).
void DestroyRealGfxDevice();
