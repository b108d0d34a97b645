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
// This platform's back ends: neither OpenGL ES nor Metal exists here.
const RenderingBackends& GetPlatformRenderingBackends();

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
// Forgets the selection (the shell's shutdown, and tests).
void ResetRenderingAPISelection();

extern "C" int TevraSelectedRenderingAPI();
