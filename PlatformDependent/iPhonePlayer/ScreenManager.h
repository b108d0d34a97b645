#pragma once
// The engine's one view of the display: the rendering size and requests to change it, the
// screen orientation with the allowed auto-rotations, the safe area and the display cutouts,
// brightness, idle sleep, dots per inch and the cursor's bookkeeping. The platform's class
// derives from it (ScreenManagerIPhone); everything else reaches it through GetScreenManager.
//
//   ScreenManager& screen = GetScreenManager();
//   screen.RequestResolution(960, 640, -1, 0);       // applied by the frame's resolution update
//   Rectf safe = screen.GetSafeArea();
//
// Orientation codes (ScreenOrientation): 0 unknown, 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right, 5 automatic rotation. Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Rect.h"

class Texture;

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kScreenPortrait = 1,
    kScreenPortraitUpsideDown = 2,
    kScreenLandscapeLeft = 3,
    kScreenLandscapeRight = 4,
    kScreenAutoRotation = 5,
};

// Bits of the allowed auto-rotation mask: bit (orientation - 1).
enum
{
    kAutorotateToPortrait = 1 << 0,
    kAutorotateToPortraitUpsideDown = 1 << 1,
    kAutorotateToLandscapeLeft = 1 << 2,
    kAutorotateToLandscapeRight = 1 << 3,
};

// Bits of the cursor-lock suppression set.
enum
{
    kCursorLockSuppressedWhilePaused = 1 << 0,
    kCursorLockSuppressedWithoutFocus = 1 << 2,
};

struct ScreenResolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

inline bool IsPortraitOrientation(int orientation)
{
    return orientation == kScreenPortrait || orientation == kScreenPortraitUpsideDown;
}

inline bool IsLandscapeOrientation(int orientation)
{
    return orientation == kScreenLandscapeLeft || orientation == kScreenLandscapeRight;
}

class ScreenManager
{
public:
    ScreenManager() = default;
    // Destroys the blit texture when it still exists.
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the four values as the pending request (-1: keep the current value).
    virtual void RequestResolution(int width, int height, int fullScreenMode, int refreshRate);
    // Hands a pending request to SetResolutionImmediate and clears it; false when none is
    // pending or the resolution cannot be applied now.
    virtual bool ApplyRequestedResolution();
    virtual bool CanApplyResolution() { return true; }
    virtual bool SetResolutionImmediate(int width, int height, int fullScreenMode, int refreshRate);
    // Called for every active display before it is rendered, and for display 0 at the frame's end.
    virtual void OnDisplayFrame(int displayIndex);
    virtual void GetResolutions(dynamic_array<ScreenResolution>& resolutions) const;
    virtual ScreenResolution GetCurrentResolution() const { return GetResolution(); }
    virtual ScreenResolution GetResolution() const;
    virtual float GetBrightness() const { return 1.0f; }
    virtual void SetBrightness(float) {}
    virtual bool GetCursorAllowed() const { return true; }
    virtual void ApplyCursorShown(bool) {}
    virtual bool CursorLockOverridden() const { return false; }
    // Seconds before the device sleeps; -1 never.
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetCursorShown() const { return m_CursorShown; }
    virtual void SetCursorShown(bool shown);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual Rectf GetSafeArea() const;
    virtual void GetCutouts(dynamic_array<Rectf>& cutouts) const;
    // Requests the pending values again, each unset one replaced by the current one.
    virtual void ReissueResolutionRequest();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const;
    virtual int GetFullScreenMode() const { return m_FullScreenMode; }
    virtual bool IsStereoscopic() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    // Sets (allowed) or clears the mask's bits in the allowed auto-rotation mask.
    virtual void SetAutorotationAllowed(int mask, bool allowed);
    virtual void ApplyCursorLock(int) {}

    int GetAllowedAutorotationMask() const { return m_AllowedAutorotationMask; }
    bool IsAutorotationAllowed(int orientation) const;
    // The orientation last handed to RequestOrientation.
    int GetRequestedOrientationSetting() const { return m_RequestedOrientation; }
    bool HasPendingResolutionRequest() const;

    // The texture a lower-resolution frame is copied through to the back buffer: a
    // LowerResBlitTexture (hide flags 61) created on first use, and again if it was destroyed.
    // The screen manager owns it. Null, with an error logged, when the class cannot be made.
    PPtr<Texture> GetBlitTexture();

    // The requested lock is 0 in batch mode. Suppression: on clears the bit, off sets it.
    void SetCursorLockRequested(int mode);
    void SetCursorLockSuppressed(bool on, int bit);
    int GetCursorLockRequested() const { return m_RequestedCursorLock; }
    int GetEffectiveCursorLock() const { return m_EffectiveCursorLock; }
    int GetCursorLockSuppression() const { return m_CursorLockSuppression; }

protected:
    void UpdateCursorLock();

    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreenMode = -1;
    int32_t m_RequestedRefreshRate = -1;
    int32_t m_RequestedCursorLock = 0;
    int32_t m_EffectiveCursorLock = 0;
    int32_t m_CursorLockSuppression = 0;
    uint8_t m_CursorFlags[2] = {1, 1};
    bool m_CursorShown = false;
    int32_t m_FullScreenMode = -1;
    int32_t m_AllowedAutorotationMask = 0;
    int32_t m_ScreenOrientation = kScreenPortrait;
    int32_t m_RequestedOrientation = 0;
    // Instance ID of the blit texture; 0 until it is first asked for.
    int32_t m_BlitTexture = 0;
};

// The screen manager; only between its creation (engine start-up) and its deletion.
ScreenManager& GetScreenManager();
// Null when none exists.
ScreenManager* GetScreenManagerPtr();
// Installs the global (null clears it); the manager stays owned by the caller.
void SetScreenManager(ScreenManager* manager);

// Called on the main thread when the screen's rendering size changes: the cameras install one to
// recompute their implicit aspects. Null: none.
typedef void (*ScreenSizeChangedCallback)();
void SetScreenSizeChangedCallback(ScreenSizeChangedCallback callback);
ScreenSizeChangedCallback GetScreenSizeChangedCallback();
void NotifyScreenSizeChanged();
