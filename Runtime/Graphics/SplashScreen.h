#pragma once
// The engine's start-up splash: a background (a colour, or an image cropped to the screen), the
// project's logos one after another, optionally with the engine logo beneath them, and a
// half-second fade of the background over the first frames of the game. Everything it shows comes
// from the splash block of the player settings; its times come from a clock that tests inject.
//
// States: 0 not started, 1 showing logos, 2 fading out, 3 finished. The first clock advance or
// draw starts it; every state change raises GlobalCallbacks::splashScreenStateChanged.
//
//   // the launch: hold the first scene back while the splash shows
//   if (IsSplashScreenEnabled()) ... load asynchronously, activation held ...
//   // each frame before the first scene is active, and on top of the game until it is finished
//   DrawSplashScreen();
//   if (IsSplashScreenFading()) ... let the first scene activate ...
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Material;
class Sprite;
class SplashScreenSettings;

class SplashScreen
{
public:
    // Seconds on a monotonic clock; null for the time since start-up.
    typedef double (*Clock)();

    explicit SplashScreen(Clock clock = nullptr);
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    void SetClock(Clock clock) { m_Clock = clock; }
    // Back to not started, as in a new process, keeping the clock: for a launch that follows
    // another one in the same process (tests). The engine objects it held went with the engine.
    void Reset();

    int GetState() const { return m_State; }
    bool IsFading() const { return m_State == 2 || m_State == 3; }
    // Advances the clock first; a splash that is switched off finishes at once.
    bool IsFinished();
    // Stopping remembers the time; restarting moves the current logo's start on by the stopped
    // span. Calls with the current value change nothing.
    void SetPaused(bool paused);
    // Starts the splash when it has not started, then moves to the next logo, the fade or the
    // end when the current one's time is up. Nothing while paused.
    void AdvanceClock();
    // One frame of the splash on the main graphics device, inside the device's frame (one is
    // opened and closed when none is open). Once finished: drops the engine logo, draws nothing.
    void Draw();

    // What a frame shows, for the drawing and for tests.
    double GetLogoDuration() const { return m_LogoDuration; }
    float GetTotalDuration() const { return m_TotalDuration; }
    bool GetShowEngineLogoBelow() const { return m_ShowEngineLogoBelow; }
    int32_t GetCurrentLogo() const { return m_CurrentLogo.GetInstanceID(); }
    int32_t GetEngineLogo() const { return m_EngineLogo.GetInstanceID(); }
    Material* GetBackgroundMaterial() const;
    Material* GetForegroundMaterial() const;

private:
    double Now() const;
    void SetState(int state);
    void Start(const SplashScreenSettings* settings);
    bool SelectLogo(const SplashScreenSettings* settings, int index);
    void DrawBackground(const SplashScreenSettings& settings, double now, int width, int height);
    void DrawForeground(const SplashScreenSettings& settings, double now, int width, int height);
    void DrawLogo(int32_t sprite, float x, float y, float width, float height, ColorRGBAf color, bool zoom,
                  bool anchorBottom, float scale, double start, double end, double now);

    Clock m_Clock;
    int m_State = 0;
    bool m_Paused = false;
    double m_PauseStart = 0.0;
    double m_LogoStart = 0.0;
    double m_AnimationStart = 0.0;
    double m_LogoDuration = 0.0;
    float m_TotalDuration = 0.0f;
    float m_BackgroundZoom = 0.0f;
    float m_LogoZoom = 0.0f;
    bool m_ShowEngineLogoBelow = false;
    bool m_EngineLogoDropped = false;
    int m_LogoIndex = 0;
    PPtr<Sprite> m_CurrentLogo;
    ColorRGBAf m_CurrentLogoColor;
    PPtr<Sprite> m_EngineLogo;
    // Created once, kept for the process.
    PPtr<Material> m_BackgroundMaterial;
    PPtr<Material> m_ForegroundMaterial;
};

// The process-wide splash that the launch and the frame use.
SplashScreen& GetSplashScreen();
// Replaces the clock of the process-wide splash (null: the time since start-up).
void SetSplashScreenClock(SplashScreen::Clock clock);

// "m_ShowTevraSplashScreen" of the player settings; false without player settings.
bool IsSplashScreenEnabled();
bool IsSplashScreenFading();
bool IsSplashScreenFinished();
void SetSplashScreenPaused(bool paused);
void DrawSplashScreen();
