/*
 * Keeps the engine's view, its screen size and its rendering surface in step. Layout reports the
 * new pixel size, safe area and cutouts to the engine at once, but only marks the surface as
 * outdated. The surface is rebuilt later, by didRotate or by recreateRenderingSurfaceIfNeeded,
 * which also compares it with the engine's current settings. The view's orientation comes from
 * willRotateToOrientation and is then replaced by whatever the engine answers to the next size
 * report. The free functions supply the scale, system version and safe area that other views use
 * too.
 */
#include "Classes/UI/TevraView.h"
#include <cmath>
#include <cstdlib>
#include "Classes/LibEntryPoint.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ScreenEngineEntries.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/TevraAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

namespace
{
const char* s_LayerClass = nullptr;

// Both generation bounds are inclusive, and rect holds x, y, width and height.
struct CutoutRow
{
    int firstGeneration;
    int lastGeneration;
    float rect[4];
};
const CutoutRow kCutouts[] = {
    {39, 40, {250.0f, 2346.0f, 625.0f, 90.0f}},
    {41, 41, {308.0f, 2598.0f, 626.0f, 90.0f}},
    {42, 42, {184.0f, 1726.0f, 460.0f, 66.0f}},
};
} // namespace

const char* TevraRenderingView::layerClass()
{
    return s_LayerClass;
}

// An api that is none of these three leaves the earlier layer class in place.
void TevraRenderingView::InitializeForAPI(int api)
{
    if (api == kTevraRenderingAPIOpenGLES2 || api == kTevraRenderingAPIOpenGLES3)
        s_LayerClass = "CAEAGLLayer";
    else if (api == kTevraRenderingAPIMetal)
        s_LayerClass = "CAMetalLayer";
}

void TevraRenderingView::ResetLayerClass()
{
    s_LayerClass = nullptr;
}

std::unique_ptr<TevraView> TevraView::initFromMainScreen()
{
    UIScreen* screen = UIScreen::mainScreen();
    return std::make_unique<TevraView>(screen->bounds(), ScaleFactorForScreen(screen));
}

TevraView::TevraView(const CGRect& frame, double scaleFactor) : TevraRenderingView(frame)
{
    // Must come before the size report, which multiplies by this factor.
    setContentScaleFactor(scaleFactor);
    CGSize size;
    size.width = frame.width;
    size.height = frame.height;
    onUpdateSurfaceSize(size);
}

// m_SurfaceSize stays in points, while the engine gets pixels with fractions cut off: 375 by 667
// at 2 becomes 750 by 1334.
void TevraView::onUpdateSurfaceSize(CGSize size)
{
    m_SurfaceSize = size;
    const double scale = contentScaleFactor();
    const unsigned width = static_cast<unsigned>(size.width * scale);
    const unsigned height = static_cast<unsigned>(size.height * scale);
    // The engine's answer becomes the view's orientation, so it may differ from the one passed in.
    m_CurOrientation = GetShellScreenEntries().setScreenSizeAndOrientation(width, height, m_CurOrientation);
    ReportSafeAreaAndCutouts(this);
}

void TevraView::layoutSubviews()
{
    const CGRect bounds = this->bounds();
    // Compared before onUpdateSurfaceSize stores the new size; afterwards the two would be equal
    // and a resize would go unnoticed.
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_ShouldRecreateView = true;
    CGSize size;
    size.width = bounds.width;
    size.height = bounds.height;
    onUpdateSurfaceSize(size);
    // Listeners run after the engine has the new size and safe area.
    for (UIView* subview : subviews())
    {
        if (TevraViewLayoutListener* listener = dynamic_cast<TevraViewLayoutListener*>(subview))
            listener->onTevraUpdateViewLayout();
    }
    TevraRenderingView::layoutSubviews();
}

void TevraView::safeAreaInsetsDidChange()
{
    ReportSafeAreaAndCutouts(this);
}

// One difference in size, format or depth settings is enough for a rebuild, as is a missing
// surface. The sample count matters only where multisampling is supported.
void TevraView::recreateRenderingSurfaceIfNeeded()
{
    const ShellScreenEntries& engine = GetShellScreenEntries();
    int width = 0;
    int height = 0;
    engine.requestedRenderingSize(&width, &height);
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    const TevraDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    const bool unchanged =
        !m_ShouldRecreateView && surface != nullptr && surface->targetWidth == unsigned(width) &&
        surface->targetHeight == unsigned(height) &&
        surface->depthAndStencilDisabled == engine.depthStencilDisabledSetting() &&
        surface->srgbFormat == engine.linearColorSpaceActive() && surface->wideColorGamut == engine.wideColorActive() &&
        surface->depthMemoryless == engine.memorylessDepthWanted() &&
        (!GetDisplaySurfaceBuilders().msaaSupported() || surface->sampleCount == engine.requestedSampleCount());
    if (!unchanged)
        recreateRenderingSurface();
}

void TevraView::recreateRenderingSurface()
{
    TevraAppController* controller = TevraAppController::Get();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // Before graphics are initialized there is nothing to rebuild, and the mark is cleared as
    // well.
    if (controller == nullptr || !controller->IsGraphicsInitialized() || main == nullptr)
    {
        m_ShouldRecreateView = false;
        return;
    }
    const ShellScreenEntries& engine = GetShellScreenEntries();
    RenderingSurfaceParams params = {};
    params.sampleCount = engine.requestedSampleCount();
    engine.requestedRenderingSize(&params.renderWidth, &params.renderHeight);
    params.srgbFormat = engine.linearColorSpaceActive();
    params.wideColorGamut = engine.wideColorActive();
    params.metalFramebufferOnly = engine.metalFramebufferOnlySetting();
    params.depthMemoryless = engine.memorylessDepthWanted();
    params.depthAndStencilDisabled = engine.depthStencilDisabledSetting();
    params.useTextureCache = 0;

    RenderPluginDelegate* delegate = controller->GetRenderDelegate();
    // The delegate gets the parameters by pointer before the surface is built, so its changes take
    // effect in the call below.
    if (delegate != nullptr && delegate->RespondsToRenderEvent(kRenderPluginBeforeMainDisplaySurfaceRecreate))
        delegate->OnBeforeMainDisplaySurfaceRecreate(&params);
    main->recreateSurface(params);
    engine.displaySurfaceChanged(main->surface());
    if (delegate != nullptr && delegate->RespondsToRenderEvent(kRenderPluginAfterMainDisplaySurfaceRecreate))
        delegate->OnAfterMainDisplaySurfaceRecreate();

    // New surfaces get frames at once: two during a rotation, otherwise one.
    if (controller->AreGameViewsShown())
        controller->RunForcedFrames(m_ViewIsRotating ? 2 : 1);
    m_ShouldRecreateView = false;
}

// With from 0, to is taken as it is. Otherwise the rotation between the two is applied to the
// view's own orientation, which need not equal from: from 1 to 3 is a rotation by pi/2.
void TevraView::willRotateToOrientation(int to, int from)
{
    int orientation = NormalizeOrientation(to);
    if (from != 0)
        orientation = OrientationAfterTransform(m_CurOrientation,
                                                RotationBetweenOrientations(NormalizeOrientation(from), orientation));
    m_CurOrientation = orientation;
    m_ViewIsRotating = true;
}

void TevraView::didRotate()
{
    // Runs while the view still counts as rotating, so the rebuild asks for two frames.
    if (m_ShouldRecreateView)
        recreateRenderingSurface();
    m_ViewIsRotating = false;
}

// A missing screen, or a scale of zero or NaN, gives 1. An engine answer of zero or less means no
// limit, and the screen's own scale is used.
float ScaleFactorForScreen(UIScreen* screen)
{
    const double nativeScale = screen != nullptr ? screen->scale() : 0.0;
    if (std::isnan(nativeScale) || nativeScale == 0.0)
        return 1.0f;
    const float limited = GetShellScreenEntries().contentScaleForScreen(static_cast<float>(nativeScale));
    return limited > 0.0f ? limited : static_cast<float>(nativeScale);
}

int SystemMajorVersion()
{
    const std::string version = UIDevice::currentDevice()->systemVersion();
    // Parsing stops at the first dot, so "11.4.1" gives 11.
    return atoi(version.c_str());
}

SafeAreaPixels SafeAreaInPixels(UIView* view)
{
    const CGRect bounds = view->bounds();
    UIEdgeInsets insets;
    if (SystemMajorVersion() >= 11)
        insets = view->safeAreaInsets();
    const float scale = static_cast<float>(view->contentScaleFactor());
    SafeAreaPixels area;
    area.x = static_cast<unsigned>(insets.left * scale);
    // The area is measured from the bottom left, so y comes from the bottom inset. For 375 by 812
    // points at 3 with insets of 44 at the top and 34 at the bottom, y is 102 and the height (812
    // - 78) * 3 = 2202.
    area.y = static_cast<unsigned>(insets.bottom * scale);
    area.width = static_cast<unsigned>((bounds.width - insets.left - insets.right) * scale);
    area.height = static_cast<unsigned>((bounds.height - insets.top - insets.bottom) * scale);
    return area;
}

// Returns how many rows of rects were filled: 1 for a listed generation, such as 40 from the first
// table row, otherwise 0 with rects untouched.
int CutoutsForGeneration(int generation, float (&rects)[kMaxCutouts][4])
{
    for (const CutoutRow& row : kCutouts)
    {
        if (generation >= row.firstGeneration && generation <= row.lastGeneration)
        {
            for (int i = 0; i < 4; ++i)
                rects[0][i] = row.rect[i];
            return 1;
        }
    }
    return 0;
}

void ReportSafeAreaAndCutouts(UIView* view)
{
    const ShellScreenEntries& engine = GetShellScreenEntries();
    const SafeAreaPixels area = SafeAreaInPixels(view);
    engine.setSafeArea(float(area.x), float(area.y), float(area.width), float(area.height));
    float rects[kMaxCutouts][4] = {};
    const int count = CutoutsForGeneration(QueryDeviceGeneration(), rects);
    float x[kMaxCutouts], y[kMaxCutouts], width[kMaxCutouts], height[kMaxCutouts];
    // The engine takes four parallel arrays, so each rectangle is split up. Entries from count on
    // are not set, and count tells the engine how many to read.
    for (int i = 0; i < count; ++i)
    {
        x[i] = rects[i][0];
        y[i] = rects[i][1];
        width[i] = rects[i][2];
        height[i] = rects[i][3];
    }
    engine.setCutouts(x, y, width, height, count);
}
