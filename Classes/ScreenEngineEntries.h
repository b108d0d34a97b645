#pragma once
// The engine entries the shell's views and controllers call about screens, orientation and
// display surfaces. GetShellScreenEntries answers the engine's own; tests install a table of
// their own to watch the calls and give the answers. Orientation codes are the interface codes
// 1 to 4 (0 none); the engine's requested orientation may also be 5 (autorotation). Main thread.
class RenderSurfaceBase;
struct TevraDisplaySurfaceBase;

struct ShellScreenEntries
{
    // The view's size in pixels and content orientation; answers the orientation the engine
    // corrected it to.
    int (*setScreenSizeAndOrientation)(unsigned width, unsigned height, int orientation);
    void (*setSafeArea)(float x, float y, float width, float height);
    void (*setCutouts)(const float* x, const float* y, const float* width, const float* height, int count);
    int (*requestedOrientation)();
    bool (*isAutorotationAllowed)(int orientation);
    bool (*isOrientationRequestPending)();
    bool (*isAutorotationRequested)();
    bool (*hasAutorotationMaskChanged)();
    void (*clearOrientationRequest)();
    void (*requestedRenderingSize)(int* width, int* height);
    // A DPI-limited content scale for a screen of that native scale; -1 when there is no limit.
    float (*contentScaleForScreen)(float nativeScale);
    // The display's engine colour and depth buffers become the engine's back buffers.
    void (*displaySurfaceChanged)(TevraDisplaySurfaceBase* surface);
    void (*applyPendingScreenRequests)();
    // The launch storyboard's name; null or "" when there is none.
    const char* (*launchStoryboardName)();
    int (*requestedSampleCount)();
    int (*linearColorSpaceActive)();
    int (*wideColorActive)();
    int (*memorylessDepthWanted)();
    int (*depthStencilDisabledSetting)();
    int (*metalFramebufferOnlySetting)();
    void (*detachCamerasFromBuffers)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
};

const ShellScreenEntries& GetShellScreenEntries();
// Null returns to the engine's entries. The table must outlive its use.
void SetShellScreenEntries(const ShellScreenEntries* entries);
