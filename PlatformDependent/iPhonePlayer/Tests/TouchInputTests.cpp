#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ShellTouches.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ShellTouchScreen.h"

namespace
{
// The main view is 375 x 667 points on a screen of 750 x 1334 pixels.
Vector2f TestScreenSize()
{
    return Vector2f(750.0f, 1334.0f);
}

class TouchInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = std::make_unique<TouchInput>();
        m_Input->SetScreenSizeQuery(&TestScreenSize);
        m_Input->SetMainView(&m_MainView);
        m_Input->Reset();
    }

    std::shared_ptr<UITouch> NewTouch(double x, double y, double time, UIView* view = nullptr)
    {
        auto touch = std::make_shared<UITouch>();
        touch->setView(view ? view : &m_MainView);
        touch->setPhase(UITouchPhaseBegan);
        touch->setLocation({x, y});
        touch->setPreviousLocation({x, y});
        touch->setTimestamp(time);
        touch->setMajorRadius(5.0);
        m_Live.push_back(touch);
        return touch;
    }
    // One UIKit event: the touch changed, all live touches listed.
    void Send(const std::shared_ptr<UITouch>& touch)
    {
        m_Input->ProcessTouches({touch}, m_Live);
        if (touch->phase() == UITouchPhaseEnded || touch->phase() == UITouchPhaseCancelled)
            m_Live.erase(std::find(m_Live.begin(), m_Live.end(), touch));
    }
    void Move(const std::shared_ptr<UITouch>& touch, double x, double y, double time)
    {
        touch->setPhase(UITouchPhaseMoved);
        touch->setPreviousLocation(touch->locationInView(nullptr));
        touch->setLocation({x, y});
        touch->setTimestamp(time);
        Send(touch);
    }
    void End(const std::shared_ptr<UITouch>& touch, double time, int phase = UITouchPhaseEnded)
    {
        touch->setPhase(phase);
        touch->setPreviousLocation(touch->locationInView(nullptr));
        touch->setTimestamp(time);
        Send(touch);
    }
    Touch Published(int index)
    {
        Touch t;
        EXPECT_TRUE(m_Input->GetTouch(index, t));
        return t;
    }

    UIView m_MainView{CGRect{0, 0, 375, 667}};
    std::vector<std::shared_ptr<UITouch>> m_Live;
    std::unique_ptr<TouchInput> m_Input;
};
} // namespace

TEST_F(TouchInputTest, ATouchThatBeganAndEndedInOneFrameIsPublishedAsBeganThenEndedThenGone)
{
    auto touch = NewTouch(10, 20, 1.0);
    Send(touch);
    End(touch, 1.01);
    m_Input->FinishTouchFrame();
    ASSERT_EQ(1, m_Input->GetTouchCount());
    EXPECT_EQ(kTouchBegan, Published(0).phase);
    EXPECT_EQ(1, m_Input->GetActiveTouchCount());

    m_Input->FinishTouchFrame();
    ASSERT_EQ(1, m_Input->GetTouchCount());
    EXPECT_EQ(kTouchEnded, Published(0).phase);
    EXPECT_EQ(0, m_Input->GetActiveTouchCount());

    m_Input->FinishTouchFrame();
    EXPECT_EQ(0, m_Input->GetTouchCount());
}

TEST_F(TouchInputTest, MovesWithinAFrameAddUpAndAQuietFrameIsStationary)
{
    auto touch = NewTouch(100, 100, 1.0);
    Send(touch);
    m_Input->FinishTouchFrame();

    Move(touch, 110, 100, 1.25);
    Move(touch, 130, 90, 1.5);
    m_Input->FinishTouchFrame();
    Touch moved = Published(0);
    EXPECT_EQ(kTouchMoved, moved.phase);
    EXPECT_FLOAT_EQ(60.0f, moved.deltaPosition.x); // 30 points at 2 pixels a point
    EXPECT_FLOAT_EQ(20.0f, moved.deltaPosition.y); // up the screen: y grows from the bottom
    EXPECT_FLOAT_EQ(0.5f, moved.deltaTime);
    EXPECT_FLOAT_EQ(260.0f, moved.position.x);
    EXPECT_FLOAT_EQ(1334.0f - 180.0f, moved.position.y);
    EXPECT_FLOAT_EQ(130.0f, moved.rawPosition.x);
    EXPECT_FLOAT_EQ(90.0f, moved.rawPosition.y);

    m_Input->FinishTouchFrame();
    Touch still = Published(0);
    EXPECT_EQ(kTouchStationary, still.phase);
    EXPECT_EQ(0.0f, still.deltaPosition.x);
    EXPECT_EQ(0.0f, still.deltaPosition.y);
    EXPECT_FLOAT_EQ(0.5f, still.deltaTime);
}

TEST_F(TouchInputTest, The129thFingerIsRefusedAndTheOthersStayTracked)
{
    for (int i = 0; i < kMaxTouches; ++i)
        Send(NewTouch(i, i, 1.0));
    LogCapture capture;
    auto extra = NewTouch(1, 1, 1.0);
    Send(extra);
    Move(extra, 2, 2, 1.1);
    size_t errors = 0;
    for (const auto& print : capture.Prints())
        errors += print.text.find("Out of free touches!") != std::string::npos;
    EXPECT_EQ(2u, errors);

    m_Input->FinishTouchFrame();
    ASSERT_EQ(kMaxTouches, m_Input->GetTouchCount());
    for (int i = 0; i < kMaxTouches; ++i)
    {
        EXPECT_EQ(i, Published(i).fingerId);
        EXPECT_FLOAT_EQ(2.0f * i, Published(i).position.x);
    }
}

TEST_F(TouchInputTest, FingerIdsAreSlotsAndComeBackAfterALift)
{
    auto first = NewTouch(1, 1, 1.0);
    auto second = NewTouch(2, 2, 1.0);
    Send(first);
    Send(second);
    m_Input->FinishTouchFrame();
    End(first, 1.1);
    m_Input->FinishTouchFrame();
    m_Input->FinishTouchFrame();
    ASSERT_EQ(1, m_Input->GetTouchCount());
    EXPECT_EQ(1, Published(0).fingerId);

    Send(NewTouch(3, 3, 1.2));
    m_Input->FinishTouchFrame();
    ASSERT_EQ(2, m_Input->GetTouchCount());
    EXPECT_EQ(0, Published(0).fingerId);
    EXPECT_EQ(kTouchBegan, Published(0).phase);
    EXPECT_EQ(1, Published(1).fingerId);
}

TEST_F(TouchInputTest, ATouchMissingFromTheEventIsCancelled)
{
    auto kept = NewTouch(1, 1, 1.0);
    auto lost = NewTouch(2, 2, 1.0);
    Send(kept);
    Send(lost);
    m_Input->FinishTouchFrame();
    m_Live.erase(std::find(m_Live.begin(), m_Live.end(), lost));
    Move(kept, 5, 5, 1.1);
    m_Input->FinishTouchFrame();
    ASSERT_EQ(2, m_Input->GetTouchCount());
    EXPECT_EQ(kTouchMoved, Published(0).phase);
    EXPECT_EQ(kTouchCancelled, Published(1).phase);
    m_Input->FinishTouchFrame();
    EXPECT_EQ(1, m_Input->GetTouchCount());
}

TEST_F(TouchInputTest, TimeRunningBackwardsNeverMakesDeltaTimeNegative)
{
    auto touch = NewTouch(1, 1, 5.0);
    Send(touch);
    m_Input->FinishTouchFrame();
    Move(touch, 2, 2, 4.0);
    m_Input->FinishTouchFrame();
    EXPECT_EQ(0.0f, Published(0).deltaTime);
}

TEST_F(TouchInputTest, TapCountsRadiusAndPressureComeFromTheTouch)
{
    auto touch = NewTouch(1, 1, 1.0);
    touch->setTapCount(3);
    touch->setForce(2.0);
    touch->setMaximumPossibleForce(6.0);
    touch->setMajorRadiusTolerance(0.5);
    Send(touch);
    m_Input->FinishTouchFrame();
    Touch t = Published(0);
    EXPECT_EQ(3, t.tapCount);
    EXPECT_EQ(5.0f, t.radius);
    EXPECT_EQ(0.5f, t.radiusVariance);
    // The default screen cannot measure force: pressure stays 1.
    EXPECT_EQ(1.0f, t.pressure);
    EXPECT_EQ(1.0f, t.maximumPossiblePressure);

    auto pen = NewTouch(1, 1, 1.0);
    pen->setType(UITouchTypeStylus);
    pen->setForce(2.0);
    pen->setMaximumPossibleForce(6.0);
    Send(pen);
    m_Input->FinishTouchFrame();
    EXPECT_EQ(2.0f, Published(1).pressure);
    EXPECT_EQ(6.0f, Published(1).maximumPossiblePressure);
}

TEST_F(TouchInputTest, AForceTouchScreenReportsPressureForFingers)
{
    UIScreenDescription description;
    description.forceTouchCapability = 2;
    ASSERT_TRUE(uikit::SetScreens({description}));
    TouchInput input;
    input.SetScreenSizeQuery(&TestScreenSize);
    input.Reset();
    auto touch = NewTouch(1, 1, 1.0);
    touch->setForce(0.25);
    touch->setMaximumPossibleForce(4.0);
    input.ProcessTouches({touch}, m_Live);
    input.FinishTouchFrame();
    uikit::ResetScreens();
    Touch t;
    ASSERT_TRUE(input.GetTouch(0, t));
    EXPECT_EQ(0.25f, t.pressure);
    EXPECT_EQ(4.0f, t.maximumPossiblePressure);
    EXPECT_TRUE(input.IsTouchPressureSupported());
}

TEST_F(TouchInputTest, TouchesOnIgnoredViewsAreDroppedAndMeasuredViewsUseTheMainView)
{
    UIView toolbar(CGRect{0, 600, 375, 67});
    UIView half(CGRect{0, 0, 187.5, 333.5});
    m_MainView.addSubview(&toolbar);
    m_Input->SetTouchViewMode(&toolbar, 0);
    m_Input->SetTouchViewMode(&half, 1);
    Send(NewTouch(10, 10, 1.0, &toolbar));
    Send(NewTouch(10, 10, 1.0, &half));
    m_Input->FinishTouchFrame();
    ASSERT_EQ(1, m_Input->GetTouchCount());
    // Measured against the main view's 375 points, not the half-size view's.
    EXPECT_FLOAT_EQ(20.0f, Published(0).position.x);

    // Any other mode takes the view out of both sets.
    m_Input->SetTouchViewMode(&toolbar, 7);
    Send(NewTouch(10, 10, 1.0, &toolbar));
    m_Input->FinishTouchFrame();
    EXPECT_EQ(2, m_Input->GetTouchCount());
    toolbar.removeFromSuperview();
}

TEST_F(TouchInputTest, ViewPointsMapToScreenPixelsFromTheBottomLeft)
{
    struct Case
    {
        double x, y;
        float px, py;
    };
    const Case cases[] = {{0, 0, 0, 1334}, {375, 667, 750, 0}, {187.5, 333.5, 375, 667}, {-10, 700, -20, -66}};
    for (const Case& c : cases)
    {
        const Vector2f p = m_Input->ViewPointToScreen(c.x, c.y, &m_MainView);
        EXPECT_FLOAT_EQ(c.px, p.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.py, p.y) << c.x << "," << c.y;
    }
    UIView empty(CGRect{0, 0, 0, 0});
    const Vector2f p = m_Input->ViewPointToScreen(5, 5, &empty);
    EXPECT_EQ(0.0f, p.x);
    EXPECT_EQ(0.0f, p.y);
}

TEST_F(TouchInputTest, OutOfRangeIndicesAreRefused)
{
    Send(NewTouch(1, 1, 1.0));
    m_Input->FinishTouchFrame();
    Touch t;
    EXPECT_TRUE(m_Input->GetTouch(0, t));
    for (int index : {-1, 1, kMaxTouches, -2147483647 - 1})
        EXPECT_FALSE(m_Input->GetTouch(index, t)) << index;
}

TEST_F(TouchInputTest, WithLegacyTrackingOffNothingIsTracked)
{
    m_Input->SetLegacyTrackingEnabled(false);
    Send(NewTouch(1, 1, 1.0));
    m_Input->FinishTouchFrame();
    EXPECT_EQ(0, m_Input->GetTouchCount());
}

TEST_F(TouchInputTest, ResetDropsEveryTouchAndRestartsTheFrameCounter)
{
    Send(NewTouch(1, 1, 1.0));
    m_Input->FinishTouchFrame();
    m_Input->FinishTouchFrame();
    EXPECT_EQ(3u, m_Input->GetFrameCounter());
    m_Input->Reset();
    EXPECT_EQ(1u, m_Input->GetFrameCounter());
    EXPECT_EQ(0, m_Input->GetTouchCount());
    m_Input->FinishTouchFrame();
    EXPECT_EQ(0, m_Input->GetTouchCount());
}

namespace
{
class ShellTouchTest : public ::testing::Test
{
protected:
    ShellTouchScreen m_Screen;
};
} // namespace

TEST_F(ShellTouchTest, ScriptedFingersBecomeTrackedTouches)
{
    DeliverShellTouch(kTouchBegan, 7, 10, 10, 1.0);
    DeliverShellTouch(kTouchBegan, 8, 20, 20, 1.0);
    FinishTouchFrame();
    ASSERT_EQ(2, GetTouchCount());
    DeliverShellTouch(kTouchMoved, 7, 15, 10, 1.1);
    DeliverShellTouch(kTouchEnded, 8, 20, 20, 1.1);
    DeliverShellTouch(kTouchMoved, 99, 1, 1, 1.1); // not down: ignored
    FinishTouchFrame();
    Touch first, second;
    ASSERT_EQ(2, GetTouchCount());
    ASSERT_TRUE(GetTouch(0, first));
    ASSERT_TRUE(GetTouch(1, second));
    EXPECT_EQ(kTouchMoved, first.phase);
    EXPECT_FLOAT_EQ(10.0f, first.deltaPosition.x);
    EXPECT_EQ(kTouchEnded, second.phase);
    FinishTouchFrame();
    EXPECT_EQ(1, GetTouchCount());
    LogCapture capture;
    DeliverShellTouch(9, 7, 1, 1, 1.2);
    EXPECT_TRUE(capture.Contains("Unknown touch phase 9"));
}

TEST_F(TouchInputTest, PreciseStylusLocationsAndAnglesOnlyWhenSwitchedOnForAStylus)
{
    uikit::SetModelIdentifier("iPad6,7");
    ResetDeviceInfoCaches();
    struct Case
    {
        bool precise;
        UITouchType type;
        float x;
        float altitude;
    };
    const Case cases[] = {{true, UITouchTypeStylus, 21.0f, 0.5f},
                          {false, UITouchTypeStylus, 20.0f, 0.0f},
                          {true, UITouchTypeDirect, 20.0f, 0.0f}};
    for (const Case& c : cases)
    {
        TouchInput input;
        input.SetScreenSizeQuery(&TestScreenSize);
        input.SetPreciseStylusLocations(c.precise);
        auto touch = NewTouch(10, 10, 1.0);
        touch->setType(c.type);
        touch->setPreciseLocation({10.5, 10});
        touch->setPrecisePreviousLocation({10.5, 10});
        touch->setAltitudeAngle(0.5);
        input.ProcessTouches({touch}, {touch});
        input.FinishTouchFrame();
        Touch t;
        ASSERT_TRUE(input.GetTouch(0, t));
        EXPECT_FLOAT_EQ(c.x, t.position.x) << c.precise << " " << c.type;
        EXPECT_FLOAT_EQ(c.altitude, t.altitudeAngle) << c.precise << " " << c.type;
    }
    uikit::ResetDeviceFacts();
    ResetDeviceInfoCaches();
}

TEST_F(ShellTouchTest, MultiTouchIsTheMainViewsSwitchAndOnlyOnTheMainThread)
{
    EXPECT_FALSE(IsMultiTouchEnabled());
    m_Screen.MainView().setMultipleTouchEnabled(true);
    EXPECT_TRUE(IsMultiTouchEnabled());
    bool fromWorker = true;
    std::thread worker([&] { fromWorker = IsMultiTouchEnabled(); });
    worker.join();
    EXPECT_FALSE(fromWorker);
    SetTouchMainView(nullptr);
    EXPECT_FALSE(IsMultiTouchEnabled());
}
