#pragma once
// The rendering interface the shell chooses once at launch: the first of the build's requested
// interfaces (TevraGetRequestedRenderingAPIs) that the device can create, else none (0). The
// graphics device follows the choice; with none the engine renders through the null device,
// which draws nothing. Main thread only.

// How the shell tests whether an interface can be created. Tests give their own.
struct RenderingBackends
{
    // True when a context of that OpenGL ES code (2 or 3) could be made.
    bool (*createSelectionContextGLES)(int api);
    // A Metal device, or null.
    void* (*createMetalDevice)();
};
// The interfaces the player offers (--shell-graphics): none (the null device, the default),
// OpenGL ES over the headless EGL display, or Metal over the recording Metal layer.
enum ShellGraphicsInterface
{
    kShellGraphicsNull,
    kShellGraphicsOpenGLES,
    kShellGraphicsMetal,
};
void SetShellGraphicsInterface(ShellGraphicsInterface graphics);
ShellGraphicsInterface GetShellGraphicsInterface();

// This platform's back ends: with OpenGL ES offered, a selection context is an EGL context of
// that API (kept as the root of the shell's share group); with Metal offered, the Metal device is
// the layer's system default device (kept, and released when the selection is forgotten).
const RenderingBackends& GetPlatformRenderingBackends();
// The context made by the platform's selection, or null.
void* ShellSelectionContextGLES();

// The launch's selection on the platform's back ends. When OpenGL ES was offered and none of its
// contexts could be made, reports the fallback (ReportOpenGLESFallback) with EGL's reason.
int SelectShellRenderingAPI();
// Logs "TevraPlayer: OpenGL ES is not available (EGL: <reason>); drawing through the null
// device", once per process whatever the reason; later reports are silent.
void ReportOpenGLESFallback(const char* reason);

// Tries the requested codes in order and stores the first that succeeds (0 when none does).
// Selecting twice is refused with the error "[TevraAppController selectRenderingApi] called
// twice" and keeps the first choice. Returns the selected code.
int SelectRenderingAPI(const RenderingBackends& backends);
bool IsRenderingAPISelected();
// The selected code. Before a selection the error "[TevraAppController renderingAPI] called
// before [TevraAppController selectRenderingApi]" is logged and 0 returned.
int RenderingAPI();
// The Metal device stored when Metal was chosen, else null.
void* ShellMetalDevice();
// Forgets the selection and ends the selection context (the shell's shutdown, and tests); the
// offered interface and the fallback report stay.
void ResetRenderingAPISelection();

extern "C" int TevraSelectedRenderingAPI();
