#pragma once
// The fingers and styluses touching the main view. The shell hands every touch event of the main
// view to ProcessTouches; once a frame FinishTouchFrame settles the frame's touches and publishes
// them as the list scripts read. Finger IDs are slot numbers (0..127); a touch that began and
// ended in one frame is published as began, then as ended in the next frame, then is gone.
//
//   ProcessTouches({touch}, {touch});   // UIKit event: the changed touches, all touches
//   FinishTouchFrame();                  // once a frame, before the engine frame
//   Touch t; if (GetTouch(0, t)) ...
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Math/Vector2.h"

class UITouch;
class UIView;

typedef std::vector<std::shared_ptr<UITouch>> TouchSet;

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

// The record copied to scripts: 68 bytes, in this order.
struct Touch
{
    int32_t fingerId = 0;
    Vector2f position{0.0f, 0.0f};    // screen pixels, origin bottom left
    Vector2f rawPosition{0.0f, 0.0f}; // points in the touch's view, origin top left
    Vector2f deltaPosition{0.0f, 0.0f};
    float deltaTime = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = kTouchCancelled;
    int32_t type = 0; // 0 direct, 1 indirect, 2 stylus
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;
    float radius = 0.0f;
    float radiusVariance = 0.0f;
    float altitudeAngle = 0.0f;
    float azimuthAngle = 0.0f;
};
static_assert(sizeof(Touch) == 68, "scripts read the touch record as 68 bytes");

constexpr int kMaxTouches = 128;

class TouchInput
{
public:
    // The screen size in pixels that touch positions are scaled to.
    typedef Vector2f (*ScreenSizeQuery)();

    TouchInput();
    ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    void ProcessTouches(const TouchSet& touches, const TouchSet& allTouches);
    void FinishTouchFrame();
    void Reset();
    // Drops every touch (slots and the published list).
    void Clear();

    int GetTouchCount() const { return m_PublishedCount; }
    bool GetTouch(int index, Touch& out) const;
    int GetActiveTouchCount() const;
    uint32_t GetFrameCounter() const { return m_FrameCounter; }

    void SetTouchViewMode(UIView* view, int mode);
    void SetPreciseStylusLocations(bool enabled) { m_PreciseStylus = enabled; }
    void SetMainView(UIView* view) { m_MainView = view; }
    UIView* GetMainView() const { return m_MainView; }
    void SetLegacyTrackingEnabled(bool enabled) { m_LegacyTracking = enabled; }
    bool IsLegacyTrackingEnabled() const { return m_LegacyTracking; }
    void SetScreenSizeQuery(ScreenSizeQuery query) { m_ScreenSize = query; }
    Vector2f GetScreenSize() const;

    bool IsForceTouchCapable();
    bool IsStylusSupported();
    bool IsTouchPressureSupported() { return IsForceTouchCapable() || IsStylusSupported(); }

    // A point of a view in screen pixels, origin bottom left; the view's bounds give the scale.
    Vector2f ViewPointToScreen(double x, double y, const UIView* view) const;

private:
    struct Slot
    {
        Touch touch;
        std::shared_ptr<UITouch> uiTouch;
        uint32_t stamp = 0;
        double lastTimestamp = 0.0;
        int32_t pendingEnd = 0;
    };

    Slot* FindSlot(const std::shared_ptr<UITouch>& touch);
    void UpdateSlot(Slot& slot, const UITouch& touch);
    static bool IsOver(int32_t phase) { return phase == kTouchEnded || phase == kTouchCancelled; }
    static bool Contains(const std::vector<UIView*>& views, const UIView* view);

    Slot m_Slots[kMaxTouches];
    int m_UsedSlotBound = 0;
    uint32_t m_FrameCounter = 1;
    Touch m_Published[kMaxTouches];
    std::shared_ptr<UITouch> m_PublishedTouches[kMaxTouches];
    int m_PublishedCount = 0;

    std::vector<UIView*> m_IgnoredViews;
    std::vector<UIView*> m_MainViewMeasured;
    UIView* m_MainView = nullptr;
    bool m_LegacyTracking = true;
    bool m_PreciseStylus = false;
    int m_ForceTouchCapable = -1; // -1 not asked yet
    int m_StylusSupported = -1;
    ScreenSizeQuery m_ScreenSize;
};

// The player's touch input.
TouchInput& GetTouchInput();

void ProcessTouches(const TouchSet& touches, const TouchSet& allTouches);
void FinishTouchFrame();
void ResetTouchInput();
// Engine start-up: legacy touch tracking unless the old input manager is switched off.
void InitializePlatformInput(bool enableNewInputBackend, bool disableOldInputManagerSupport);
void ShutdownPlatformInput();
int GetTouchCount();
bool GetTouch(int index, Touch& out);
int GetActiveTouchCount();
uint32_t GetTouchFrameCounter();
// Mode 0: touches of the view are ignored; mode 1: they are measured in the main view.
void SetTouchViewMode(UIView* view, int mode);
void SetPreciseStylusLocations(bool enabled);
void SetTouchMainView(UIView* view);
bool IsForceTouchCapable();
bool IsStylusSupported();
bool IsTouchPressureSupported();
// The main view's multi-touch switch; false when asked off the main thread or without a main view.
bool IsMultiTouchEnabled();
// Run at the end of every FinishTouchFrame (the shell polls its game controllers there).
void SetTouchFrameEndHook(void (*hook)());
