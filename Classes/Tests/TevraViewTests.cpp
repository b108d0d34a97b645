/*
 * These tests drive the view, its safe area and cutout reports and its layer choice through a
 * simulated UIKit device, then compare what reaches a recording engine with exact numbers. Most
 * tests set the device or screen facts first, build a view, trigger a change and read the newest
 * record. Screens, device facts and the display manager are global state, so the fixture resets
 * them around each test. Sizes go in as points and are checked as pixels.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Classes/Tests/ScreenEngineRecorder.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/UI/TevraView.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

namespace
{
class TevraViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        uikit::ResetScreens();
        DisplayManager::Destroy();
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        uikit::ResetDeviceFacts();
        ResetDeviceInfoCaches();
        uikit::ResetScreens();
    }

    // Dropping the caches comes after both facts are set, so the next query works from the new
    // model and version and not from an earlier case.
    void ActAs(const char* model, const char* systemVersion)
    {
        uikit::SetModelIdentifier(model);
        uikit::SetSystemVersion(systemVersion);
        ResetDeviceInfoCaches();
    }

    // Being a member, it exists before SetUp runs and outlives TearDown. The code under test
    // reaches it without being handed a reference.
    ScreenEngineRecorder m_Engine;
};
} // namespace

TEST_F(TevraViewTest, LayerClassFollowsTheRenderingInterface)
{
    const struct
    {
        int api;
        // Null means that this API value leaves the layer class unset.
        const char* layer;
    } cases[] = {{2, "CAEAGLLayer"}, {3, "CAEAGLLayer"}, {4, "CAMetalLayer"}, {0, nullptr}, {1, nullptr}};
    for (const auto& c : cases)
    {
        // The layer class is static and survives from one round to the next, so without this reset
        // a null case could see the previous layer.
        TevraRenderingView::ResetLayerClass();
        EXPECT_EQ(nullptr, TevraRenderingView::layerClass());
        TevraRenderingView::InitializeForAPI(c.api);
        if (c.layer == nullptr)
            EXPECT_EQ(nullptr, TevraRenderingView::layerClass()) << c.api;
        else
            EXPECT_STREQ(c.layer, TevraRenderingView::layerClass()) << c.api;
    }
    TevraRenderingView::ResetLayerClass();
}

TEST_F(TevraViewTest, CutoutsByDeviceGeneration)
{
    struct Case
    {
        int generation;
        int count;
        // Order is x, y, width, height in pixels, with y counted from the bottom. In the first row
        // 250 + 625 + 250 = 1125 and 2346 + 90 = 2436, so the cutout is centred and touches the
        // top edge of a 1125 x 2436 screen.
        float rect[4];
    };
    const Case cases[] = {
        {39, 1, {250, 2346, 625, 90}},
        {40, 1, {250, 2346, 625, 90}},
        {41, 1, {308, 2598, 626, 90}},
        {42, 1, {184, 1726, 460, 66}},
        {38, 0, {}},
        {48, 0, {}},
        {49, 0, {}},
        {50, 0, {}},
        {0, 0, {}},
        {10001, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generation);
        float rects[kMaxCutouts][4] = {};
        // A wrong count ends the test here, before any rectangle is compared. With a count of 0
        // the loop below does nothing.
        ASSERT_EQ(c.count, CutoutsForGeneration(c.generation, rects));
        for (int i = 0; i < 4 * c.count; ++i)
            EXPECT_EQ(c.rect[i], rects[0][i]);
    }
}

TEST_F(TevraViewTest, TheEngineHearsTheCutoutsOfTheDeviceItRunsOn)
{
    const struct
    {
        const char* model;
        size_t count;
    } cases[] = {{"iPhone11,8", 1}, {"iPhone12,1", 0}, {"iPhone12,3", 0}, {"iPhone12,5", 0}, {"iPhone10,3", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        ActAs(c.model, "13.0");
        m_Engine.cutouts.clear();
        UIView view(CGRect{0.0, 0.0, 414.0, 896.0});
        ReportSafeAreaAndCutouts(&view);
        // One report is expected even from a device with no cutouts; it then carries an empty
        // list.
        ASSERT_EQ(1u, m_Engine.cutouts.size());
        ASSERT_EQ(c.count, m_Engine.cutouts[0].size());
    }
    ActAs("iPhone11,8", "13.0");
    m_Engine.cutouts.clear();
    UIView view(CGRect{0.0, 0.0, 414.0, 896.0});
    ReportSafeAreaAndCutouts(&view);
    const ScreenEngineRecorder::Rect cutout = m_Engine.cutouts.at(0).at(0);
    EXPECT_EQ(184.0f, cutout.x);
    EXPECT_EQ(1726.0f, cutout.y);
    EXPECT_EQ(460.0f, cutout.width);
    EXPECT_EQ(66.0f, cutout.height);
}

TEST_F(TevraViewTest, SafeAreaInPixelsFromTheBottomLeft)
{
    UIView view(CGRect{0.0, 0.0, 375.0, 812.0});
    view.setContentScaleFactor(3.0);
    UIEdgeInsets insets;
    insets.top = 44.0;
    insets.bottom = 34.0;
    insets.left = 10.5;
    insets.right = 0.0;
    view.setSafeAreaInsets(insets);

    ActAs("iPhone10,3", "12.1");
    // Left and bottom insets give the origin: 34 x 3 = 102. Width is (375 - 10.5) x 3 = 1093.5,
    // truncated to 1093, and height is (812 - 44 - 34) x 3 = 2202.
    SafeAreaPixels area = SafeAreaInPixels(&view);
    EXPECT_EQ(31u, area.x) << "10.5 x 3 truncated";
    EXPECT_EQ(102u, area.y);
    EXPECT_EQ(1093u, area.width);
    EXPECT_EQ(2202u, area.height);

    // Before iOS 11 the safe area is the whole view.
    ActAs("iPhone10,3", "10.3");
    area = SafeAreaInPixels(&view);
    EXPECT_EQ(0u, area.x);
    EXPECT_EQ(0u, area.y);
    EXPECT_EQ(1125u, area.width);
    EXPECT_EQ(2436u, area.height);
}

TEST_F(TevraViewTest, ScaleFactorIsTheEnginesLimitElseTheNativeScale)
{
    UIScreenDescription description;
    description.scale = 3.0;
    UIScreen screen(description);
    EXPECT_EQ(3.0f, ScaleFactorForScreen(&screen));
    m_Engine.contentScale = 2.0f;
    EXPECT_EQ(2.0f, ScaleFactorForScreen(&screen));

    // NaN needs its own case because every ordered comparison with it is false, so a test for zero
    // or less would let it through. Both fall back to 1.
    const double broken[] = {0.0, std::numeric_limits<double>::quiet_NaN()};
    for (double scale : broken)
    {
        description.scale = scale;
        UIScreen odd(description);
        EXPECT_EQ(1.0f, ScaleFactorForScreen(&odd)) << scale;
    }
}

TEST_F(TevraViewTest, SizeReportsArePixelsWithTheOrientationTheEngineCorrects)
{
    // Must be set before the view is built, because construction already sends a size report.
    m_Engine.correctedOrientation = 3;
    TevraView view(CGRect{0.0, 0.0, 375.5, 667.0}, 2.0);
    ASSERT_FALSE(m_Engine.sizes.empty());
    EXPECT_EQ(751u, m_Engine.sizes.back().width);
    EXPECT_EQ(1334u, m_Engine.sizes.back().height);
    EXPECT_EQ(0, m_Engine.sizes.back().orientation) << "nothing known before the first report";
    EXPECT_EQ(3, view.contentOrientation());
    EXPECT_EQ(1u, m_Engine.safeAreas.size()) << "each size report carries the safe area";

    // The first report went out with 0 and left the engine's answer, 3, in the view. The next
    // report must send that stored 3, whatever the engine answers this time.
    m_Engine.correctedOrientation = -1;
    CGSize size;
    size.width = 667.0;
    size.height = 375.0;
    view.onUpdateSurfaceSize(size);
    EXPECT_EQ(1334u, m_Engine.sizes.back().width);
    EXPECT_EQ(3, m_Engine.sizes.back().orientation);
}

TEST_F(TevraViewTest, ABoundsChangeOfLessThanAPointAsksForANewSurface)
{
    TevraView view(CGRect{0.0, 0.0, 375.0, 667.0}, 2.0);
    // Settles the initial size first, so that the request seen later can only come from the bounds
    // change.
    view.layoutIfNeeded();
    EXPECT_FALSE(view.shouldRecreateView());
    // A quarter point is half a pixel at scale 2. Comparing sizes cut to whole points would miss
    // it.
    view.setBounds(CGRect{0.0, 0.0, 375.25, 667.0});
    EXPECT_TRUE(view.shouldRecreateView());
    EXPECT_EQ(375.25, view.surfaceSize().width);

    // Before the graphics device is up a rebuild only clears the request.
    const size_t changes = m_Engine.surfaceChanges.size();
    view.recreateRenderingSurface();
    EXPECT_FALSE(view.shouldRecreateView());
    EXPECT_EQ(changes, m_Engine.surfaceChanges.size());
    EXPECT_EQ(nullptr, DisplayManager::Instance()->mainDisplay()->surface());
}

namespace
{
class LayoutListener : public UIView, public TevraViewLayoutListener
{
public:
    void onTevraUpdateViewLayout() override { ++layouts; }
    int layouts = 0;
};
} // namespace

TEST_F(TevraViewTest, SafeAreaChangesAndLayoutsReachTheEngineAndTheListeningSubviews)
{
    ActAs("iPhone10,3", "12.0");
    TevraView view(CGRect{0.0, 0.0, 375.0, 812.0}, 3.0);
    LayoutListener listener;
    // Lacks the listener interface, so the view has to cope with subviews that cannot be notified.
    UIView plain;
    view.addSubview(&listener);
    view.addSubview(&plain);
    // Discards the reports made during construction, so the counts below cover the inset change
    // alone.
    m_Engine.safeAreas.clear();
    m_Engine.sizes.clear();
    UIEdgeInsets insets;
    insets.top = 44.0;
    view.setSafeAreaInsets(insets);
    ASSERT_EQ(1u, m_Engine.safeAreas.size());
    EXPECT_TRUE(m_Engine.sizes.empty()) << "an inset change reports the safe area alone";
    // Only the top inset is set: (812 - 44) x 3 = 2304.
    EXPECT_EQ(2304.0f, m_Engine.safeAreas[0].height);

    view.setBounds(CGRect{0.0, 0.0, 812.0, 375.0});
    // The count covers both changes so far, so the inset change and the rotation together cause a
    // single layout call. The new width is 812 x 3 = 2436 pixels.
    EXPECT_EQ(1, listener.layouts);
    ASSERT_FALSE(m_Engine.sizes.empty());
    EXPECT_EQ(2436u, m_Engine.sizes.back().width);
}
