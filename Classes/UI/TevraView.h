#pragma once
// The views the shell renders through. TevraRenderingView is every rendering view; the layer
// class its views get is fixed once at launch from the rendering interface. TevraView is the main
// game view: it keeps the drawing surface's size and the content orientation, reports size, safe
// area and screen cutouts to the engine, forwards layout to subviews that listen for it, and
// decides each frame whether the main display's surface must be rebuilt. Main thread only.
#include <memory>
#include "Platform/UIKit/UIView.h"

class UIScreen;

class TevraRenderingView : public UIView
{
public:
    TevraRenderingView() = default;
    explicit TevraRenderingView(const CGRect& frame) : UIView(frame) {}

    // The layer class name of rendering views: null until InitializeForAPI ran with 2, 3 or 4.
    static const char* layerClass();
    // Once, after the interface is selected and before any view exists: 2 and 3 give the OpenGL
    // ES layer, 4 the Metal layer; other codes give none.
    static void InitializeForAPI(int api);
    // Back to no layer class (tests).
    static void ResetLayerClass();
};

// A subview of the game view that hears about its layout.
class TevraViewLayoutListener
{
public:
    virtual void onTevraUpdateViewLayout() = 0;

protected:
    ~TevraViewLayoutListener() = default;
};

class TevraView : public TevraRenderingView
{
public:
    // The main screen's bounds, at the main screen's scale factor.
    static std::unique_ptr<TevraView> initFromMainScreen();
    TevraView(const CGRect& frame, double scaleFactor = 1.0);

    // The surface takes that size in points; the engine hears the pixel size and the content
    // orientation, and answers the orientation it corrected it to.
    void onUpdateSurfaceSize(CGSize size);
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override;
    // Each repaint: rebuilds the main display's surface when its size or settings are not the
    // wanted ones, or a layout asked for it.
    void recreateRenderingSurfaceIfNeeded();
    void recreateRenderingSurface();

    // Rotation: the content orientation after a turn from from (0: none) to to; didRotate
    // rebuilds the surface when a layout asked for it.
    void willRotateToOrientation(int to, int from);
    void didRotate();

    int contentOrientation() const { return m_CurOrientation; }
    bool shouldRecreateView() const { return m_ShouldRecreateView; }
    bool isRotating() const { return m_ViewIsRotating; }
    CGSize surfaceSize() const { return m_SurfaceSize; }

private:
    int m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    CGSize m_SurfaceSize;
};

// The scale a view on that screen renders at: the engine's DPI-limited scale when it gives one,
// else the screen's native scale; 1 for a native scale of 0 or NaN.
float ScaleFactorForScreen(UIScreen* screen);

struct SafeAreaPixels
{
    unsigned x, y, width, height;
};
// The view's safe area in pixels, origin bottom-left; the whole view before iOS 11.
SafeAreaPixels SafeAreaInPixels(UIView* view);
void ReportSafeAreaAndCutouts(UIView* view);

// The screen cutouts of a device generation, in portrait pixels with origin bottom-left:
// count rows of x, y, width, height (at most kMaxCutouts).
inline constexpr int kMaxCutouts = 1;
int CutoutsForGeneration(int generation, float (&rects)[kMaxCutouts][4]);

// The system version's major number (0 when it does not start with one).
int SystemMajorVersion();
