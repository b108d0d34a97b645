/*
 * Implements the iPhone screen manager on top of one file-level state record, which the shell's
 * reports fill and the engine's queries read. The shell reports size and orientation first, since
 * cutouts are turned using both; the rendering size is then derived from the view or from a
 * script's requested resolution. Safe area and cutouts are stored in screen pixels and scaled to
 * rendering pixels when read. Orientation travels the other way: the engine records a request, and
 * the shell reads it and clears it with ClearOrientationRequest. Creating or destroying the
 * manager resets the record.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include <cmath>
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// The screen as the shell last reported it, and the orientation request it has yet to handle.
struct ScreenState
{
    // The view's size in screen pixels; 0 until the first report, which RenderingScale takes as no
    // scale.
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    // The size the engine draws at, returned by GetWidth and GetHeight; it may differ from the
    // view's size.
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
    // In screen pixels, as reported, so a later change of the rendering size needs no new report.
    float safeX = 0.0f;
    float safeY = 0.0f;
    float safeWidth = 0.0f;
    float safeHeight = 0.0f;
    int32_t currentOrientation = kScreenOrientationUnknown;
    // A script's wanted size, where 0 or less means unset. It outlives the base class's pending
    // request and is used again at each size report, until another RequestResolution replaces it.
    int32_t requestedResolutionWidth = -1;
    int32_t requestedResolutionHeight = -1;
    // Meaningful while orientationRequestMade is set; 5 stands for automatic rotation.
    int32_t requestedOrientation = 0;
    bool orientationRequestMade = false;
    // Stays set when the request is cleared; only a request for a fixed orientation, or a reset of
    // the record, lowers it.
    bool autorotationRequested = false;
    // Raised by every SetAutorotationAllowed call, even one that leaves the mask the same.
    bool autorotationMaskChanged = false;
};
ScreenState s_Screen;

// The cast is unchecked, so the installed manager must be a ScreenManagerIPhone whenever this is
// used.
ScreenManagerIPhone* Manager()
{
    return static_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
}

// A requested resolution follows the orientation: its long side lies along the screen's.
void SwapRequestedResolutionFor(int orientation)
{
    // References, so the swap below changes the stored request itself. A 960 x 640 request becomes
    // 640 x 960 in portrait and returns to 960 x 640 in landscape; square sizes, and orientations
    // 0 and 5, change nothing.
    int32_t& width = s_Screen.requestedResolutionWidth;
    int32_t& height = s_Screen.requestedResolutionHeight;
    if (width <= 0 || height <= 0)
        return;
    if ((IsPortraitOrientation(orientation) && height < width) ||
        (IsLandscapeOrientation(orientation) && width < height))
    {
        const int32_t swapped = width;
        width = height;
        height = swapped;
    }
}

// The scale from screen pixels to rendering pixels; 0 while the shell has reported no size.
void RenderingScale(float& sx, float& sy)
{
    sx = sy = 0.0f;
    if (s_Screen.screenWidth == 0 || s_Screen.screenHeight == 0)
        return;
    // A 750 x 1334 view rendered at 375 x 667 gives 0.5 on both axes; the axes are kept apart
    // because a requested size need not share the view's shape.
    sx = float(s_Screen.renderingWidth) / float(s_Screen.screenWidth);
    sy = float(s_Screen.renderingHeight) / float(s_Screen.screenHeight);
}
} // namespace

ScreenManagerIPhone::ScreenManagerIPhone() : m_Cutouts(kMemManager)
{
    // Until the shell's first report: no size, orientation unknown, no requested resolution.
    s_Screen = ScreenState();
}

ScreenManagerIPhone::~ScreenManagerIPhone() = default;

// The base class keeps the values as given for the frame's update, while the copy here is turned
// to fit the effective orientation. With automatic rotation pending that orientation is 5, and the
// turn waits for the next size report.
void ScreenManagerIPhone::RequestResolution(int width, int height, int fullScreenMode, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreenMode, refreshRate);
    s_Screen.requestedResolutionWidth = width;
    s_Screen.requestedResolutionHeight = height;
    SwapRequestedResolutionFor(GetEffectiveOrientation());
}

// Answers the view's size, while GetResolution answers the rendering size; the two differ once a
// script has requested a lower resolution.
ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    ScreenResolution resolution;
    resolution.width = int(s_Screen.screenWidth);
    resolution.height = int(s_Screen.screenHeight);
    resolution.refreshRate = ShellHookMaxFrameRate();
    return resolution;
}

ScreenResolution ScreenManagerIPhone::GetResolution() const
{
    ScreenResolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = ShellHookMaxFrameRate();
    return resolution;
}

float ScreenManagerIPhone::GetBrightness() const
{
    return ShellHookGetBrightness();
}

void ScreenManagerIPhone::SetBrightness(float brightness)
{
    // NaN is no brightness at all: the screen keeps its own.
    if (std::isnan(brightness))
        return;
    ShellHookSetBrightness(brightness < 0.0f ? 0.0f : (brightness > 1.0f ? 1.0f : brightness));
}

// The idle timer is only on or off, so the seconds are not kept: after SetSleepTimeout(60) with
// the timer enabled, this answers 15.
int ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int seconds)
{
    SetIdleTimerEnabled(seconds != -1);
}

int ScreenManagerIPhone::GetWidth() const
{
    return s_Screen.renderingWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return s_Screen.renderingHeight;
}

// Rounds to the nearest pixel: at scale 0.5 an inset of 67 gives 33.5 and so 34. Without a scale,
// the whole rendering area counts as safe.
Rectf ScreenManagerIPhone::GetSafeArea() const
{
    float sx, sy;
    RenderingScale(sx, sy);
    if (sx == 0.0f && sy == 0.0f)
        return ScreenManager::GetSafeArea();
    return Rectf(std::round(sx * s_Screen.safeX), std::round(sy * s_Screen.safeY), std::round(sx * s_Screen.safeWidth),
                 std::round(sy * s_Screen.safeHeight));
}

// Truncates where GetSafeArea rounds, so 67 at scale 0.5 becomes 33 here. With no scale yet the
// list is left empty.
void ScreenManagerIPhone::GetCutouts(dynamic_array<Rectf>& cutouts) const
{
    cutouts.clear();
    float sx, sy;
    RenderingScale(sx, sy);
    if (sx == 0.0f && sy == 0.0f)
        return;
    for (const Rectf& cutout : m_Cutouts)
        cutouts.push_back(Rectf(std::trunc(cutout.x * sx), std::trunc(cutout.y * sy), std::trunc(cutout.width * sx),
                                std::trunc(cutout.height * sy)));
}

float ScreenManagerIPhone::GetDPI() const
{
    return QueryScreenDpi();
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    // The base class records the value before any check, so GetRequestedOrientationSetting also
    // reports a request that is ignored below.
    ScreenManager::RequestOrientation(orientation);
    if (orientation == kScreenAutoRotation)
    {
        // Automatic rotation names no side, so a requested resolution is not turned here; that
        // happens when the shell reports the new orientation.
        s_Screen.requestedOrientation = kScreenAutoRotation;
        s_Screen.autorotationRequested = true;
        s_Screen.orientationRequestMade = true;
        return;
    }
    // Replaced before the device mask is tested, so the mask is checked for portrait and not for
    // upside down.
    if (orientation == kScreenPortraitUpsideDown && !QuerySupportsUpsideDown())
    {
        ConsolePrintf("This device does not support UpsideDown orientation, so we use Portrait instead.\n");
        orientation = kScreenPortrait;
    }
    // An orientation the device does not have is ignored: the effective orientation and any
    // pending request stay as they were.
    if (orientation < kScreenPortrait || orientation > kScreenLandscapeRight ||
        (QueryDeviceOrientationMask() & (1 << orientation)) == 0)
        return;
    s_Screen.requestedOrientation = orientation;
    s_Screen.autorotationRequested = false;
    s_Screen.orientationRequestMade = true;
    // Turned at once, so GetRequestedRenderingSize already fits the new orientation before the
    // view has rotated.
    SwapRequestedResolutionFor(orientation);
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_Screen.currentOrientation;
}

// Changes nothing: the current orientation comes only from the shell, through
// SetScreenSizeAndOrientation.
void ScreenManagerIPhone::SetScreenOrientation(int)
{
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetAutorotationAllowed(int mask, bool allowed)
{
    ScreenManager::SetAutorotationAllowed(mask, allowed);
    s_Screen.autorotationMaskChanged = true;
}

// Replaces the whole list with copies, so the caller's array may be temporary.
void ScreenManagerIPhone::SetCutouts(const dynamic_array<Rectf>& cutouts)
{
    m_Cutouts.clear();
    for (const Rectf& cutout : cutouts)
        m_Cutouts.push_back(cutout);
}

// The constructor resets the state record, so reports made before this call do not survive it.
void CreateScreenManager()
{
    SetScreenManager(TEVRA_NEW(ScreenManagerIPhone, kMemNewDelete)());
}

void DestroyScreenManager()
{
    ScreenManager* manager = GetScreenManagerPtr();
    // The global is cleared before the deletion, so code running during the destructor finds no
    // manager instead of a half-destroyed one.
    SetScreenManager(nullptr);
    if (manager != nullptr)
        TEVRA_DELETE(manager, kMemNewDelete);
    s_Screen = ScreenState();
}

// Sets or clears all four bits, so permissions from an earlier call do not linger. It also raises
// the mask-changed flag.
void ApplyAutorotationSettings(ScreenManager& screen)
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return;
    screen.SetAutorotationAllowed(kAutorotateToPortrait, settings->GetAutoRotationAllowed(kPortrait));
    screen.SetAutorotationAllowed(kAutorotateToPortraitUpsideDown,
                                  settings->GetAutoRotationAllowed(kPortraitUpsideDown));
    screen.SetAutorotationAllowed(kAutorotateToLandscapeRight, settings->GetAutoRotationAllowed(kLandscapeRight));
    screen.SetAutorotationAllowed(kAutorotateToLandscapeLeft, settings->GetAutoRotationAllowed(kLandscapeLeft));
}

// The setting's numbers are not orientation codes minus one: 2 is landscape right (code 4) and 3
// is landscape left (code 3). Other values, including 4, request nothing.
void RequestDefaultOrientation(ScreenManager& screen, int setting)
{
    switch (setting)
    {
        case 0: screen.RequestOrientation(kScreenPortrait); break;
        case 1: screen.RequestOrientation(kScreenPortraitUpsideDown); break;
        case 2: screen.RequestOrientation(kScreenLandscapeRight); break;
        case 3: screen.RequestOrientation(kScreenLandscapeLeft); break;
        default: break;
    }
}

// The origin is always (0, 0). Display 0 comes from the screen manager, others from the shell; a
// display without a size gives an empty rectangle.
Rectf GetDisplayRect(int displayIndex)
{
    if (displayIndex == 0)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()))
                                 : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    int width = 0, height = 0;
    if (!ShellHookDisplayRenderingSize(displayIndex, width, height))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    return Rectf(0.0f, 0.0f, float(width), float(height));
}

namespace
{
// The rendering size; a change is announced to whoever follows the screen's size.
void SetRenderingSizeAndNotify(int32_t width, int32_t height)
{
    // Compared before the fields are overwritten and announced after, so the callback reads the
    // new size and an unchanged one stays silent.
    const bool changed = width != s_Screen.renderingWidth || height != s_Screen.renderingHeight;
    s_Screen.renderingWidth = width;
    s_Screen.renderingHeight = height;
    if (changed)
        NotifyScreenSizeChanged();
}
} // namespace

// A 1334 x 750 view reported as portrait (1) is corrected to landscape left (3), and a 750 x 1334
// view reported as landscape left becomes upside down (2). A square view keeps its reported
// orientation.
int SetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation)
{
    if (Manager() == nullptr)
        return orientation;
    s_Screen.screenWidth = width;
    s_Screen.screenHeight = height;
    s_Screen.currentOrientation = orientation;
    // An unknown orientation still records the view's size, but leaves the rendering size as it
    // was.
    if (orientation == kScreenOrientationUnknown)
        return kScreenOrientationUnknown;
    // The view's shape wins over the orientation it was reported with.
    if (height < width && IsPortraitOrientation(orientation))
        s_Screen.currentOrientation = orientation == kScreenPortrait ? kScreenLandscapeLeft : kScreenLandscapeRight;
    else if (width < height && IsLandscapeOrientation(orientation))
        s_Screen.currentOrientation = orientation == kScreenLandscapeLeft ? kScreenPortraitUpsideDown : kScreenPortrait;
    // Must follow the correction and precede the size choice: in a 750 x 1334 portrait view, a 960
    // x 640 request renders at 640 x 960, and without a request the engine renders at 750 x 1334.
    SwapRequestedResolutionFor(s_Screen.currentOrientation);
    SetRenderingSizeAndNotify(
        s_Screen.requestedResolutionWidth > 0 ? s_Screen.requestedResolutionWidth : int32_t(s_Screen.screenWidth),
        s_Screen.requestedResolutionHeight > 0 ? s_Screen.requestedResolutionHeight : int32_t(s_Screen.screenHeight));
    return s_Screen.currentOrientation;
}

void SetSafeArea(float x, float y, float width, float height)
{
    if (Manager() == nullptr)
        return;
    s_Screen.safeX = x;
    s_Screen.safeY = y;
    s_Screen.safeWidth = width;
    s_Screen.safeHeight = height;
}

// Uses the view size and orientation stored at this moment, so it belongs after
// SetScreenSizeAndOrientation, and a rotation needs a fresh report. A missing array or a count of
// 0 empties the list.
void SetCutoutsFromShell(const float* x, const float* y, const float* width, const float* height, int count)
{
    ScreenManagerIPhone* manager = Manager();
    if (manager == nullptr)
        return;
    dynamic_array<Rectf> cutouts(kMemTempAlloc);
    const bool haveArrays = x != nullptr && y != nullptr && width != nullptr && height != nullptr;
    const float W = float(s_Screen.screenWidth);
    const float H = float(s_Screen.screenHeight);
    for (int i = 0; haveArrays && i < count; ++i)
    {
        const float cx = x[i], cy = y[i], cw = width[i], ch = height[i];
        // In an 812 x 375 landscape-left view, a portrait cutout at (80, 780) sized 215 x 32
        // becomes x = 812 - 780 - 32 = 0, y = 80, sized 32 x 215, on the left edge. Landscape
        // right puts it at (780, 80).
        switch (s_Screen.currentOrientation)
        {
            case kScreenPortraitUpsideDown: cutouts.push_back(Rectf(W - cx - cw, H - cy - ch, cw, ch)); break;
            case kScreenLandscapeLeft: cutouts.push_back(Rectf(W - cy - ch, cx, ch, cw)); break;
            case kScreenLandscapeRight: cutouts.push_back(Rectf(cy, H - cx - cw, ch, cw)); break;
            default: cutouts.push_back(Rectf(cx, cy, cw, ch)); break;
        }
    }
    manager->SetCutouts(cutouts);
}

// Answers 5 while automatic rotation is pending, so callers must not assume a concrete portrait or
// landscape code.
int GetEffectiveOrientation()
{
    return s_Screen.orientationRequestMade ? s_Screen.requestedOrientation : s_Screen.currentOrientation;
}

// Leaves a script's requested resolution in place, so the next size report chooses that one again
// over the size set here.
void SetRenderingSize(int width, int height)
{
    if (Manager() == nullptr)
        return;
    SetRenderingSizeAndNotify(width, height);
}

void GetScreenSize(int& width, int& height)
{
    width = int(s_Screen.screenWidth);
    height = int(s_Screen.screenHeight);
}

// The sides are decided separately: a request that sets only the width takes its height from the
// rendering size.
void GetRequestedRenderingSize(int& width, int& height)
{
    width = s_Screen.requestedResolutionWidth > 0 ? s_Screen.requestedResolutionWidth : s_Screen.renderingWidth;
    height = s_Screen.requestedResolutionHeight > 0 ? s_Screen.requestedResolutionHeight : s_Screen.renderingHeight;
}

bool IsOrientationRequestPending()
{
    return s_Screen.orientationRequestMade;
}

bool IsAutorotationRequested()
{
    return s_Screen.autorotationRequested;
}

bool HasAutorotationMaskChanged()
{
    return s_Screen.autorotationMaskChanged;
}

int GetRequestedOrientation()
{
    return s_Screen.requestedOrientation;
}

// Called once the shell has handled the request; from then on GetEffectiveOrientation answers the
// current orientation again.
void ClearOrientationRequest()
{
    s_Screen.autorotationMaskChanged = false;
    s_Screen.orientationRequestMade = false;
    s_Screen.requestedOrientation = 0;
}
