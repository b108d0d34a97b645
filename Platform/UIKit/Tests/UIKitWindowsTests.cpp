/*
 * Exercises screens, views and rotation through the state that UIKit keeps for the whole process.
 * Screen tests observe the connect and disconnect notifications, view tests count layout and inset
 * callbacks, and rotation tests record what a window's root controller is told. The fixtures reset
 * screens and device orientation before and after each of their tests, because the expected sizes,
 * angles and counts assume the default portrait screen as the starting point.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
// One entry per notification in each vector, so the same index describes the same event.
struct ScreenEvents
{
    std::vector<std::string> names;
    std::vector<UIScreen*> screens;
    std::vector<size_t> listSizes; // the screen list's size when the observer ran
};

// Reads the screen list while the notification is being delivered, which a check made after the
// call could not do: by then a disconnected screen has left the list.
void RecordScreenEvent(const NSNotification& notification, void* userData)
{
    ScreenEvents* events = static_cast<ScreenEvents*>(userData);
    events->names.push_back(notification.name);
    events->screens.push_back(static_cast<UIScreen*>(notification.object));
    events->listSizes.push_back(UIScreen::screens().size());
}

class UIKitScreensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before observing, so that m_Events starts with what the test itself causes.
        uikit::ResetScreens();
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        m_Tokens[0] = center->addObserver(UIScreenDidConnectNotification, &RecordScreenEvent, &m_Events);
        m_Tokens[1] = center->addObserver(UIScreenDidDisconnectNotification, &RecordScreenEvent, &m_Events);
    }
    void TearDown() override
    {
        // The centre is shared and holds a pointer to m_Events; an observer left behind would
        // write into a destroyed fixture. Removing the observers before the reset also keeps the
        // reset out of the record.
        for (uint64_t token : m_Tokens)
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        uikit::ResetScreens();
    }

    ScreenEvents m_Events;
    uint64_t m_Tokens[2] = {};
};
} // namespace

TEST_F(UIKitScreensTest, ASecondScreenConnectsAndDisconnectsWithItsNotifications)
{
    UIScreenDescription external;
    external.width = 1920.0;
    external.height = 1080.0;
    external.scale = 1.0;
    UIScreen* screen = uikit::ConnectScreen(external);
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(2u, UIScreen::screens().size());
    EXPECT_EQ(screen, UIScreen::screens()[1]);
    EXPECT_EQ((std::vector<std::string>{"UIScreenDidConnectNotification"}), m_Events.names);
    EXPECT_EQ(screen, m_Events.screens[0]);

    EXPECT_TRUE(uikit::DisconnectScreen(screen));
    ASSERT_EQ(2u, m_Events.names.size());
    EXPECT_EQ("UIScreenDidDisconnectNotification", m_Events.names[1]);
    // The screen has been disconnected by now, so its pointer is compared but not followed.
    EXPECT_EQ(screen, m_Events.screens[1]);
    EXPECT_EQ(2u, m_Events.listSizes[1]) << "observers see the screen before it goes";
    EXPECT_EQ(1u, UIScreen::screens().size());
}

TEST_F(UIKitScreensTest, TheMainScreenAndUnknownScreensDoNotDisconnect)
{
    EXPECT_FALSE(uikit::DisconnectScreen(UIScreen::mainScreen()));
    EXPECT_FALSE(uikit::DisconnectScreen(nullptr));
    UIScreenDescription bad;
    bad.scale = 0.0;
    EXPECT_EQ(nullptr, uikit::ConnectScreen(bad));
    // A refused call must also stay silent: neither the failed disconnects nor the failed connect
    // notify anyone.
    EXPECT_TRUE(m_Events.names.empty());
    EXPECT_EQ(1u, UIScreen::screens().size());
}

TEST_F(UIKitScreensTest, InterfaceOrientationTurnsBoundsAndPlacesTheOriginInTheFixedSpace)
{
    struct Case
    {
        UIInterfaceOrientation orientation;
        double width, height;    // bounds
        double originX, originY; // the interface origin in the fixed space
    };
    // The fixed space stays portrait, 375 by 667, while the interface's top left corner moves
    // around it: upside down puts it at the opposite corner (375, 667), landscape right at (375,
    // 0) and landscape left at (0, 667). Both landscape rows swap width and height. The last row
    // also sets the orientation expected after the loop.
    const Case cases[] = {
        {UIInterfaceOrientationPortrait, 375.0, 667.0, 0.0, 0.0},
        {UIInterfaceOrientationPortraitUpsideDown, 375.0, 667.0, 375.0, 667.0},
        {UIInterfaceOrientationLandscapeRight, 667.0, 375.0, 375.0, 0.0},
        {UIInterfaceOrientationLandscapeLeft, 667.0, 375.0, 0.0, 667.0},
    };
    UIScreen* screen = UIScreen::mainScreen();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        screen->setInterfaceOrientation(c.orientation);
        EXPECT_EQ(c.width, screen->bounds().width);
        EXPECT_EQ(c.height, screen->bounds().height);
        const CGPoint origin = screen->convertPointToFixedCoordinateSpace(CGPoint());
        EXPECT_EQ(c.originX, origin.x);
        EXPECT_EQ(c.originY, origin.y);
        // 375 points at the default scale of 2 make 750 pixels, in landscape as well.
        EXPECT_EQ(750.0, screen->currentModeSize().width) << "the mode keeps the screen's own orientation";
    }
    screen->setInterfaceOrientation(UIInterfaceOrientationUnknown);
    EXPECT_EQ(UIInterfaceOrientationLandscapeLeft, screen->interfaceOrientation()) << "0 is no orientation";
    UIApplication::sharedApplication()->setStatusBarOrientation(1);
    EXPECT_EQ(1, UIApplication::sharedApplication()->statusBarOrientation());
}

TEST_F(UIKitScreensTest, BrightnessIsClamped)
{
    UIScreen* screen = UIScreen::mainScreen();
    screen->setBrightness(1.5);
    EXPECT_EQ(1.0, screen->brightness());
    screen->setBrightness(-0.2);
    EXPECT_EQ(0.0, screen->brightness());
}

namespace
{
// Counts the callbacks and does nothing else in them, so a count changes exactly when UIKit calls
// the view.
class CountingView : public UIView
{
public:
    using UIView::UIView;
    void layoutSubviews() override { ++layouts; }
    void safeAreaInsetsDidChange() override { ++insetChanges; }
    int layouts = 0;
    int insetChanges = 0;
};
} // namespace

TEST(UIView, ANewSizeLaysOutAndResizesFlexibleSubviews)
{
    CountingView parent(CGRect{0.0, 0.0, 100.0, 200.0});
    // Settles the layout a new view may still owe, so that the size change below accounts for the
    // whole difference.
    parent.layoutIfNeeded();
    const int layoutsBefore = parent.layouts;
    CountingView flexible(CGRect{0.0, 0.0, 100.0, 200.0});
    flexible.setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    UIView fixed(CGRect{0.0, 0.0, 10.0, 10.0});
    parent.addSubview(&flexible);
    parent.addSubview(&fixed);

    // The parent grows by 100 in width and shrinks by 100 in height. The flexible view takes both
    // changes, from 100 by 200 to 200 by 100, and the one without a mask keeps its 10.
    parent.setBounds(CGRect{0.0, 0.0, 200.0, 100.0});
    EXPECT_EQ(layoutsBefore + 1, parent.layouts);
    EXPECT_EQ(200.0, flexible.bounds().width);
    EXPECT_EQ(100.0, flexible.bounds().height);
    // At least one, not an exact number: being added to the parent may cause a layout of its own.
    EXPECT_GE(flexible.layouts, 1);
    EXPECT_EQ(10.0, fixed.bounds().width);

    // The same size lays nothing out again.
    const int layouts = parent.layouts;
    parent.setBounds(CGRect{0.0, 0.0, 200.0, 100.0});
    EXPECT_EQ(layouts, parent.layouts);
}

TEST(UIView, SafeAreaChangesAreAnnouncedOnce)
{
    CountingView view(CGRect{0.0, 0.0, 100.0, 100.0});
    UIEdgeInsets insets;
    insets.top = 44.0;
    view.setSafeAreaInsets(insets);
    // Equal insets are no change, so the second call must not reach the callback.
    view.setSafeAreaInsets(insets);
    EXPECT_EQ(1, view.insetChanges);
    EXPECT_EQ(44.0, view.safeAreaInsets().top);
}

TEST(UIView, SubviewsLeaveTheirSuperviewWhenEitherGoes)
{
    UIWindow window(CGRect{0.0, 0.0, 10.0, 10.0});
    {
        // The child is destroyed first here and has to take itself out of the window's list, which
        // would otherwise keep a dangling pointer.
        UIView child;
        window.addSubview(&child);
        EXPECT_EQ(&window, child.window());
    }
    EXPECT_TRUE(window.subviews().empty());
    // The opposite order: the parent goes first and must clear the pointer to itself in the
    // subview that outlives it.
    UIView orphan;
    {
        UIView parent;
        parent.addSubview(&orphan);
    }
    EXPECT_EQ(nullptr, orphan.superview());
}

namespace
{
// Records the rotations the system announces and lets their completion run.
class RecordingController : public UIViewController
{
public:
    explicit RecordingController(int mask) : m_Mask(mask) {}
    int supportedInterfaceOrientations() override { return m_Mask; }
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override
    {
        sizes.push_back(size);
        const CGAffineTransform t = coordinator->targetTransform();
        // Recovers the angle from the matrix: a = 0 and b = 1 give 90 degrees. Rounding absorbs
        // the tiny remainders that sine and cosine leave. For a half turn the sign of b decides
        // between 180 and -180.
        angles.push_back(static_cast<int>(std::lround(std::atan2(t.b, t.a) * 180.0 / M_PI)));
        // The block captures this, so the controller has to live until the coordinator has run it.
        coordinator->animateAlongsideTransition([this] { ++completions; });
    }
    std::vector<CGSize> sizes;
    std::vector<int> angles;
    int completions = 0;

private:
    int m_Mask;
};

// Both resets are needed: the screen holds the interface orientation and the device holds its own,
// and the two can differ.
class UIKitRotationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        uikit::ResetScreens();
        uikit::ResetDeviceOrientation();
    }
    void TearDown() override
    {
        uikit::ResetScreens();
        uikit::ResetDeviceOrientation();
    }
};
} // namespace

TEST_F(UIKitRotationTest, TheRootControllerHearsEachRotationItSupports)
{
    // Locals are destroyed in reverse order, so the window goes before the view and the controller
    // it refers to.
    RecordingController controller(UIInterfaceOrientationMaskAll);
    UIView content;
    controller.setView(&content);
    UIWindow window(UIScreen::mainScreen()->bounds());
    window.setRootViewController(&controller);
    window.makeKeyAndVisible();

    struct Step
    {
        int orientation;
        int angle;
        double width, height;
    };
    // Each angle is relative to the step before, starting from portrait (1), so the order of the
    // rows matters: 1 to 3 is 90, yet 4 to 3 is 180. That last half turn keeps the size of 667 by
    // 375 and must still be announced.
    const Step steps[] = {{3, 90, 667.0, 375.0}, {2, 90, 375.0, 667.0},  {4, 90, 667.0, 375.0},
                          {1, 90, 375.0, 667.0}, {4, -90, 667.0, 375.0}, {3, 180, 667.0, 375.0}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.orientation);
        const size_t before = controller.angles.size();
        ASSERT_TRUE(uikit::RotateDevice(step.orientation));
        // Exactly one announcement for each turn; stopping here also keeps back() from reading an
        // empty vector.
        ASSERT_EQ(before + 1, controller.angles.size());
        EXPECT_EQ(step.angle, controller.angles.back());
        EXPECT_EQ(step.width, controller.sizes.back().width);
        EXPECT_EQ(step.height, controller.sizes.back().height);
        EXPECT_EQ(step.orientation, UIScreen::mainScreen()->interfaceOrientation());
        EXPECT_EQ(step.width, content.bounds().width) << "the root view takes the turned window's size";
    }
    EXPECT_EQ(6, controller.completions);
    // The loop ended at 3, so this asks for no change.
    EXPECT_FALSE(uikit::RotateDevice(3)) << "already there";
    EXPECT_FALSE(uikit::RotateDevice(5));
}

TEST_F(UIKitRotationTest, AnUnsupportedOrientationLeavesTheInterfaceUntilTheControllerAllowsIt)
{
    RecordingController portraitOnly(UIInterfaceOrientationMaskPortrait);
    RecordingController any(UIInterfaceOrientationMaskAll);
    UIWindow window(UIScreen::mainScreen()->bounds());
    window.setRootViewController(&portraitOnly);
    window.makeKeyAndVisible();

    // The result tells whether the interface turned. The device still remembers 4, which the later
    // attempt depends on.
    EXPECT_FALSE(uikit::RotateDevice(4));
    EXPECT_TRUE(portraitOnly.angles.empty());
    EXPECT_EQ(UIInterfaceOrientationPortrait, UIScreen::mainScreen()->interfaceOrientation());
    EXPECT_EQ(4, uikit::DeviceOrientation());

    window.setRootViewController(&any);
    // Takes the remembered 4 and asks the new root controller, whose mask allows it, so the
    // interface turns without another RotateDevice.
    UIViewController::attemptRotationToDeviceOrientation();
    EXPECT_EQ(UIInterfaceOrientationLandscapeLeft, UIScreen::mainScreen()->interfaceOrientation());
    EXPECT_EQ(1u, any.angles.size());
}
