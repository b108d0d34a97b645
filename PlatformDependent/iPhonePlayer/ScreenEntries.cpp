/*
 * Bridges plain functions called by the application shell to the screen manager and to the screen
 * state kept beside it. Size, safe-area and cutout reports pass straight through, while the
 * queries check that a manager exists before they read anything. Two tables local to this code
 * hold the deferred screen requests and the shell's steps for them: requests are raised at any
 * point and drained together at the repaint. The launch orientation is also applied here, from the
 * player settings.
 */
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "Runtime/Logging/LogAssert.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

int TevraSetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation)
{
    return SetScreenSizeAndOrientation(width, height, orientation);
}

void TevraSetSafeArea(float x, float y, float width, float height)
{
    SetSafeArea(x, y, width, height);
}

void TevraSetCutouts(const float* x, const float* y, const float* width, const float* height, int count)
{
    SetCutoutsFromShell(x, y, width, height, count);
}

// The guard is here because GetEffectiveOrientation reads stored state and does not look for a
// manager itself.
int TevraRequestedOrientation()
{
    return GetScreenManagerPtr() != nullptr ? GetEffectiveOrientation() : 0;
}

bool TevraIsDisplayActive(int displayIndex)
{
    return displayIndex == 0;
}

bool TevraIsAutorotationAllowed(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsAutorotationAllowed(orientation);
}

// Both sizes start at 0 and either pointer may be null, so a caller can ask for one side alone.
void TevraRequestedRenderingSize(int* width, int* height)
{
    int w = 0, h = 0;
    if (GetScreenManagerPtr() != nullptr)
        GetRequestedRenderingSize(w, h);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void TevraScreenSize(int* width, int* height)
{
    int w = 0, h = 0;
    if (GetScreenManagerPtr() != nullptr)
        GetScreenSize(w, h);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void TevraSetRenderingSize(int width, int height)
{
    SetRenderingSize(width, height);
}

void TevraDisplaySurfaceChanged(TevraDisplaySurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    SetRenderingSize(int(surface->targetWidth), int(surface->targetHeight));
}

// Worked case: density 200 and factor 1.5 give a limit of 300; on a 400 DPI screen a native scale
// of 3 becomes 3 * 300 / 400 = 2.25. A screen at or below the limit gets -1, so the result never
// enlarges the native scale.
float TevraContentScaleForScreen(float nativeScale)
{
    const PlayerSettings* settings = GetPlayerSettings();
    const ScreenManager* screen = GetScreenManagerPtr();
    if (settings == nullptr || screen == nullptr || settings->resolutionScalingMode != 1 ||
        settings->targetPixelDensity <= 0)
        return -1.0f;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float factor = quality != nullptr ? quality->GetCurrent().resolutionScalingFixedDPIFactor : 1.0f;
    const float limit = float(settings->targetPixelDensity) * factor;
    const float dpi = screen->GetDPI();
    // The limit test also covers a factor of zero or less, which would otherwise yield a zero or
    // negative scale.
    if (limit <= 0.0f || dpi <= limit)
        return -1.0f;
    return nativeScale * limit / dpi;
}

namespace
{
// Indexed by PendingScreenRequest; a flag holds no count, so raising a request twice before the
// repaint runs its step once.
bool s_PendingScreenRequests[kPendingScreenRequestCount] = {};
PendingScreenRequestSteps s_PendingScreenRequestSteps;
} // namespace

void SetPendingScreenRequestSteps(const PendingScreenRequestSteps& steps)
{
    s_PendingScreenRequestSteps = steps;
}

void RaisePendingScreenRequest(int request)
{
    FAIL_IF(request < 0 || request >= kPendingScreenRequestCount, "No pending screen request %d", request);
    s_PendingScreenRequests[request] = true;
}

bool IsPendingScreenRequestRaised(int request)
{
    return request >= 0 && request < kPendingScreenRequestCount && s_PendingScreenRequests[request];
}

void TevraApplyPendingScreenRequests()
{
    // The entries must stay in the order of the PendingScreenRequest enum, since the loop uses one
    // index for both the flags and the steps.
    void (*const steps[kPendingScreenRequestCount])() = {
        s_PendingScreenRequestSteps.showKeyboard,
        s_PendingScreenRequestSteps.homeIndicatorUpdate,
        s_PendingScreenRequestSteps.deferredEdgesUpdate,
        nullptr,
    };
    // A step that raises a later request has it run in this same pass; raising its own or an
    // earlier one waits for the next call.
    for (int request = 0; request < kPendingScreenRequestCount; ++request)
    {
        if (!s_PendingScreenRequests[request])
            continue;
        // Cleared first: a step may raise its request again for the next repaint.
        s_PendingScreenRequests[request] = false;
        if (steps[request] != nullptr)
            steps[request]();
    }
}

const char* TevraLaunchStoryboardName()
{
    return GetLaunchStoryboardName();
}

// Needs both the manager and the player settings, so it has no effect if called before either
// exists.
void ApplyLaunchOrientation()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return;
    // The allowed rotations go in before the request, so the mask is already filled when automatic
    // rotation is asked for.
    ApplyAutorotationSettings(*screen);
    const int setting = settings->defaultScreenOrientation;
    if (setting == 4)
        screen->RequestOrientation(kScreenAutoRotation);
    else
        RequestDefaultOrientation(*screen, setting);
}

void UpdateScreenResolution()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyRequestedResolution();
}
