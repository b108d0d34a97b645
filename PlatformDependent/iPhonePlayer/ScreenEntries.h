#pragma once
// The engine's screen entries for the application shell: its view's size, safe area and
// cutouts, the orientation the engine wants, the rendering size, and the launch's orientation
// and per-frame resolution update. Orientation codes as in ScreenManager.h (the shell's interface
// codes 1 to 4 are the same numbers). Without a screen manager (before the launch, after the
// cleanup) the entries change nothing and answer 0 (-1 for the content scale). Main thread only.
//
//   int orientation = TevraSetScreenSizeAndOrientation(750, 1334, 1);   // on every layout
//   TevraSetSafeArea(0, 0, 750, 1334);
//   if (IsOrientationRequestPending()) ... rotate to TevraRequestedOrientation() ...

struct TevraDisplaySurfaceBase;

// The view's size in pixels and its orientation; answers the orientation corrected to the
// view's shape (the orientation given, unchanged, while no screen manager exists).
int TevraSetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation);
void TevraSetSafeArea(float x, float y, float width, float height);
// Parallel arrays in portrait pixels, origin bottom-left.
void TevraSetCutouts(const float* x, const float* y, const float* width, const float* height, int count);
// The effective orientation: the pending request's, else the current one (5: automatic rotation).
int TevraRequestedOrientation();
// Bit (orientation - 1) of the allowed auto-rotation mask.
bool TevraIsAutorotationAllowed(int orientation);
// Whether the engine draws the display at that index of the display list: only the main display
// (index 0) is drawn; other displays are listed for scripts but never rendered to.
bool TevraIsDisplayActive(int displayIndex);
// The size a script requested when set, else the rendering size.
void TevraRequestedRenderingSize(int* width, int* height);
// The shell's last reported view size.
void TevraScreenSize(int* width, int* height);
// The size the engine renders at from now on (after the shell re-created its surface).
void TevraSetRenderingSize(int width, int height);
// The shell re-created a display's surface: its engine buffers become the back buffers and its
// target size the rendering size. On the null device only the size is recorded. Null: nothing.
void TevraDisplaySurfaceChanged(TevraDisplaySurfaceBase* surface);
// With fixed-DPI resolution scaling ("resolutionScalingMode" 1, "targetPixelDensity" above 0):
// nativeScale times the limit over the screen's DPI when the DPI exceeds the limit (the target
// density times the quality level's factor); -1 in every other case.
float TevraContentScaleForScreen(float nativeScale);
// The screen requests the shell defers to its frame, in the order they run: show the on-screen
// keyboard, update the home indicator, update the deferred screen edges (the fourth has no step).
enum PendingScreenRequest
{
    kPendingShowKeyboard,
    kPendingHomeIndicatorUpdate,
    kPendingDeferredEdgesUpdate,
    kPendingScreenRequestReserved,
    kPendingScreenRequestCount
};
// The shell's steps for the requests; a null step only clears its request.
struct PendingScreenRequestSteps
{
    void (*showKeyboard)() = nullptr;
    void (*homeIndicatorUpdate)() = nullptr;
    void (*deferredEdgesUpdate)() = nullptr;
};
void SetPendingScreenRequestSteps(const PendingScreenRequestSteps& steps);
// Raises a request; it runs once, at the next repaint. Out-of-range requests are refused.
void RaisePendingScreenRequest(int request);
bool IsPendingScreenRequestRaised(int request);
// Runs each raised request once, in order, and clears it (the shell's repaint).
void TevraApplyPendingScreenRequests();
// The bundle's launch storyboard name, null when none.
const char* TevraLaunchStoryboardName();

// The launch's orientation: the allowed auto-rotations from the player settings, then automatic
// rotation for "defaultScreenOrientation" 4, else that setting's orientation.
void ApplyLaunchOrientation();
// The frame's resolution update ("PostLateUpdate/UpdateResolution"): applies a pending request.
void UpdateScreenResolution();
