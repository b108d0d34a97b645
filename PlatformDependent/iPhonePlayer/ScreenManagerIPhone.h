#pragma once
// The screen manager of this platform, fed by the shell on every layout of its view:
//
//   CreateScreenManager();                                // engine start-up
//   int corrected = SetScreenSizeAndOrientation(1024, 768, kScreenPortrait);   // 3: the view is wide
//   GetScreenManager().RequestOrientation(kScreenLandscapeRight);
//   if (IsOrientationRequestPending()) ... rotate to GetEffectiveOrientation() ...
//   ClearOrientationRequest();
//
// The screen state it shares with the shell's entries lives with the manager: it is reset when
// the manager is created, and the entries do nothing while no manager exists. Main thread only.
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();
    ~ScreenManagerIPhone() override;

    // Also records the size as the requested resolution, matched to the effective orientation.
    void RequestResolution(int width, int height, int fullScreenMode, int refreshRate) override;
    bool SetResolutionImmediate(int, int, int, int) override { return true; }
    // The shell's last reported screen size and the screen's maximum frame rate.
    ScreenResolution GetCurrentResolution() const override;
    ScreenResolution GetResolution() const override;
    float GetBrightness() const override;
    void SetBrightness(float brightness) override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int seconds) override;
    int GetWidth() const override;
    int GetHeight() const override;
    // In rendering pixels: the shell's safe area scaled from screen to rendering size, rounded.
    // The whole rendering area while the shell has reported no screen size.
    Rectf GetSafeArea() const override;
    // In rendering pixels, truncated; none while the shell has reported no screen size.
    void GetCutouts(dynamic_array<Rectf>& cutouts) const override;
    float GetDPI() const override;
    bool IsFullScreen() const override { return true; }
    int GetFullScreenMode() const override { return -1; }
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Refused here: orientation changes go through RequestOrientation.
    void SetScreenOrientation(int orientation) override;
    void SetAutorotationAllowed(int mask, bool allowed) override;

    // Replaces the stored cutouts (screen units of the current orientation).
    void SetCutouts(const dynamic_array<Rectf>& cutouts);
    const dynamic_array<Rectf>& GetStoredCutouts() const { return m_Cutouts; }

private:
    dynamic_array<Rectf> m_Cutouts;
};

// Creates a ScreenManagerIPhone (label "NewDelete") and installs it; deletes it and clears the
// global (nothing without one, so a second call does nothing).
void CreateScreenManager();
void DestroyScreenManager();

// The player settings' four allowed auto-rotation flags into the allowed mask.
void ApplyAutorotationSettings(ScreenManager& screen);
// The player settings' "defaultScreenOrientation" 0, 1, 2, 3 requests 1, 2, 4, 3; others nothing.
void RequestDefaultOrientation(ScreenManager& screen, int setting);
// Rectangle 0, 0, width, height of a display: the rendering size for display 0, the size the
// shell reports for another one (empty when it has none).
Rectf GetDisplayRect(int displayIndex);

// Entries for the shell. The shell's report of its view: width and height in pixels of the
// current orientation and that orientation; answers the orientation corrected to the view's
// shape (0 stores the size and orientation 0 only).
int SetScreenSizeAndOrientation(unsigned width, unsigned height, int orientation);
// In screen pixels.
void SetSafeArea(float x, float y, float width, float height);
// Four parallel arrays in portrait screen pixels; the rectangles are turned to the current
// orientation. A negative count or null arrays with a count give no cutouts.
void SetCutoutsFromShell(const float* x, const float* y, const float* width, const float* height, int count);
// The requested orientation while an accepted request is pending, else the current one.
int GetEffectiveOrientation();
// The size the shell re-created its surface at.
void SetRenderingSize(int width, int height);
// The shell's last reported screen size.
void GetScreenSize(int& width, int& height);
// The requested rendering size when it is set, else the rendering size.
void GetRequestedRenderingSize(int& width, int& height);
bool IsOrientationRequestPending();
bool IsAutorotationRequested();
bool HasAutorotationMaskChanged();
int GetRequestedOrientation();
// The shell handled the request: clears the request and the changed mask.
void ClearOrientationRequest();
