/*
 * Checks the arithmetic that links orientation codes 1 to 4 with rotation transforms, and its use
 * on views. The codes stand for angles of 0, 180, 90 and -90 degrees, and turning an orientation
 * adds to its angle. The later tests attach a controller to a window on the simulated main screen,
 * whose state is shared, so they reset the screens at both ends.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
int s_FailedAssertions = 0;
std::string s_LastAssertion;

// Stands in for the usual assertion handler and returns, so the code under test carries on and its
// result can be checked too.
void CountAssertion(const char* condition, const char*, const char*, int)
{
    ++s_FailedAssertions;
    s_LastAssertion = condition;
}

CGAffineTransform Degrees(double degrees)
{
    return CGAffineTransformMakeRotation(degrees * M_PI / 180.0);
}

// In a rotation a is the cosine and b the sine. Rounding is needed because a plain cast could turn
// 89.999 into 89. A half turn may come out as 180 or -180, depending on the sign of a tiny b.
int AngleOf(const CGAffineTransform& t)
{
    return static_cast<int>(std::lround(std::atan2(t.b, t.a) * 180.0 / M_PI));
}
} // namespace

TEST(OrientationSupport, OrientationAfterEachQuarterTurn)
{
    struct Case
    {
        int current;
        int halfTurn, plus90, minus90;
    };
    // Each row follows from adding angles: orientation 3 is at 90, so +90 gives 180, which is 2,
    // and -90 gives 0, which is 1.
    const Case cases[] = {{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 4, 2, 1}, {4, 3, 1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(c.current, OrientationAfterTransform(c.current, Degrees(0.0)));
        EXPECT_EQ(c.halfTurn, OrientationAfterTransform(c.current, Degrees(180.0)));
        EXPECT_EQ(c.halfTurn, OrientationAfterTransform(c.current, Degrees(-180.0)));
        EXPECT_EQ(c.plus90, OrientationAfterTransform(c.current, Degrees(90.0)));
        EXPECT_EQ(c.minus90, OrientationAfterTransform(c.current, Degrees(-90.0)));
        // A turn and the turn between the two orientations agree.
        EXPECT_EQ(c.plus90, OrientationAfterTransform(c.current, RotationBetweenOrientations(c.current, c.plus90)));
    }
    // The all-zero transform of a missing coordinator is no turn.
    EXPECT_EQ(3, OrientationAfterTransform(3, CGAffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST(OrientationSupport, AnUnknownOrientationStaysAndAnOddAngleIsAFailedAssertion)
{
    testing::internal::CaptureStdout();
    // For a right angle with an unknown orientation, a line is printed and the orientation comes
    // back unchanged; no assertion is raised.
    EXPECT_EQ(0, OrientationAfterTransform(0, Degrees(90.0)));
    EXPECT_EQ(7, OrientationAfterTransform(7, Degrees(-180.0)));
    EXPECT_EQ("rotation unhandled: 90\nrotation unhandled: -180\n", testing::internal::GetCapturedStdout());

    s_FailedAssertions = 0;
    NSAssertionHandlerFunction previous = NSSetAssertionHandler(&CountAssertion);
    // 45 degrees is no quarter turn, so the assertion fails once and the orientation stays 2.
    EXPECT_EQ(2, OrientationAfterTransform(2, Degrees(45.0)));
    // The handler is process-wide, so the former one goes back right after the call.
    NSSetAssertionHandler(previous);
    EXPECT_EQ(1, s_FailedAssertions);
    EXPECT_EQ("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180", s_LastAssertion);
}

TEST(OrientationSupport, AutorotationCodeAndOtherLargeValuesNormalizeToPortrait)
{
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {99, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], NormalizeOrientation(c[0])) << c[0];
}

TEST(OrientationSupport, RotationsOfTheOrientations)
{
    const int cases[][2] = {{1, 0}, {2, 180}, {3, 90}, {4, -90}, {0, 0}, {5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], AngleOf(RotationForOrientation(c[0]))) << c[0];
    // From 3 to 4 is -90 - 90 = -180, the same half turn as 180, so only the size is compared.
    EXPECT_EQ(180, std::abs(AngleOf(RotationBetweenOrientations(3, 4))));
    EXPECT_EQ(-90, AngleOf(RotationBetweenOrientations(2, 3)));
}

TEST(OrientationSupport, ControllerOrientationFollowsTheScreensInterface)
{
    uikit::ResetScreens();
    UIViewController controller;
    EXPECT_EQ(1, ControllerOrientation(&controller)) << "no window";
    UIView view;
    controller.setView(&view);
    UIWindow window(UIScreen::mainScreen()->bounds());
    window.setRootViewController(&controller);
    const UIInterfaceOrientation cases[] = {UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,
                                            UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft};
    for (UIInterfaceOrientation orientation : cases)
    {
        // Only the screen changes here; the controller has to reach it through its window, which
        // is why one was set up.
        UIScreen::mainScreen()->setInterfaceOrientation(orientation);
        EXPECT_EQ(int(orientation), ControllerOrientation(&controller));
    }
    uikit::ResetScreens();
}

TEST(OrientationSupport, ApplyingAnOrientationTurnsTheViewAndItsBounds)
{
    uikit::ResetScreens();
    UIViewController controller;
    UIView root;
    controller.setView(&root);
    UIWindow window(UIScreen::mainScreen()->bounds());
    window.setRootViewController(&controller);

    UIView view(CGRect{0.0, 0.0, 375.0, 667.0});
    // The screen is in portrait, so orientation 3 is a quarter turn from the controller and the
    // bounds swap from 375x667 to 667x375.
    ApplyOrientationToView(&controller, &view, 3);
    EXPECT_EQ(90, AngleOf(view.transform()));
    EXPECT_NEAR(667.0, view.bounds().width, 1e-9);
    EXPECT_NEAR(375.0, view.bounds().height, 1e-9);
    // Back to the controller's orientation: no transform, the first size again.
    ApplyOrientationToView(&controller, &view, 1);
    EXPECT_EQ(0, AngleOf(view.transform()));
    EXPECT_NEAR(375.0, view.bounds().width, 1e-9);
    EXPECT_NEAR(667.0, view.bounds().height, 1e-9);
    // Upside down keeps the size.
    ApplyOrientationToView(&controller, &view, 2);
    EXPECT_NEAR(375.0, view.bounds().width, 1e-9);
    uikit::ResetScreens();
}
