/*
 * Checks the process-wide UIKit objects (screens, device, application) and the alert that confirms
 * itself. Since these objects outlive a test, each test puts back what it changed. The alert test
 * drives the main run loop on a virtual clock, so its delays pass without waiting.
 */
#include <gtest/gtest.h>
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/Testing/LogCapture.h"

TEST(UIScreen, OneDefaultScreenUntilTheShellSetsOthers)
{
    uikit::ResetScreens();
    ASSERT_EQ(1u, UIScreen::screens().size());
    UIScreen* main = UIScreen::mainScreen();
    EXPECT_EQ(375.0, main->bounds().width);
    EXPECT_EQ(667.0, main->bounds().height);
    EXPECT_EQ(2.0, main->scale());
    EXPECT_EQ(60, main->maximumFramesPerSecond());

    UIScreenDescription phone;
    phone.width = 414.0;
    phone.height = 896.0;
    phone.scale = 3.0;
    phone.maximumFramesPerSecond = 120;
    UIScreenDescription external;
    external.width = 1920.0;
    external.height = 1080.0;
    external.scale = 1.0;
    // The first description becomes the main screen, and the list keeps the order given.
    ASSERT_TRUE(uikit::SetScreens({phone, external}));
    ASSERT_EQ(2u, UIScreen::screens().size());
    EXPECT_EQ(120, UIScreen::mainScreen()->maximumFramesPerSecond());
    EXPECT_EQ(1920.0, UIScreen::screens()[1]->bounds().width);

    // Bad descriptions change nothing.
    UIScreenDescription bad = phone;
    bad.scale = 0.0;
    EXPECT_FALSE(uikit::SetScreens({bad}));
    bad = phone;
    bad.maximumFramesPerSecond = 0;
    // One bad entry refuses the whole list, even when a valid one comes before it.
    EXPECT_FALSE(uikit::SetScreens({phone, bad}));
    EXPECT_FALSE(uikit::SetScreens({}));
    EXPECT_EQ(2u, UIScreen::screens().size());
    uikit::ResetScreens();
}

TEST(UIDevice, ReplacedFactsAndTheMachinesOwn)
{
    UIDevice* device = UIDevice::currentDevice();
    // Kept before the replacement, to be compared after the reset; its value depends on the
    // machine running the test.
    const std::string machine = device->modelIdentifier();
    EXPECT_FALSE(machine.empty());
    uikit::SetModelIdentifier("AppleTV6,2");
    uikit::SetVendorIdentifier("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ("AppleTV6,2", device->modelIdentifier());
    EXPECT_EQ("Apple TV", device->model());
    EXPECT_EQ(UIUserInterfaceIdiomTV, device->userInterfaceIdiom());
    EXPECT_EQ("00000000-0000-4000-8000-000000000000", device->identifierForVendor());
    uikit::ResetDeviceFacts();
    EXPECT_EQ(machine, device->modelIdentifier());
}

TEST(UIApplication, IdleTimer)
{
    UIApplication* application = UIApplication::sharedApplication();
    EXPECT_FALSE(application->isIdleTimerDisabled());
    application->setIdleTimerDisabled(true);
    EXPECT_TRUE(application->isIdleTimerDisabled());
    // The application object is shared, so the flag must not stay set for later tests.
    application->setIdleTimerDisabled(false);
}

namespace
{
// userData must point to an int that outlives the alert's actions.
void CountTap(void* userData)
{
    ++*static_cast<int*>(userData);
}
} // namespace

TEST(UIAlertController, PrintsAndConfirmsItselfAfterItsDelay)
{
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    loop->setVirtualClock(true);
    int okTaps = 0;
    int cancelTaps = 0;
    {
        // Capturing starts before present, which prints the alert at once.
        LogCapture capture;
        UIAlertController alert("Title", "Message");
        alert.addAction("Ok", CountTap, &okTaps);
        alert.addAction("Cancel", CountTap, &cancelTaps);
        alert.present(5.0);
        EXPECT_EQ("[Title] Message [Ok] [Cancel]\n", capture.Text());
        EXPECT_EQ(&alert, uikit::VisibleAlert());
        // The alert is due 5 seconds after present: still open at 4.9, confirmed with its first
        // action at 5.0.
        loop->runUntilDate(4.9);
        EXPECT_TRUE(alert.isVisible());
        loop->runUntilDate(5.0);
        EXPECT_FALSE(alert.isVisible());
        EXPECT_EQ(nullptr, uikit::VisibleAlert());
        EXPECT_EQ(1, okTaps);

        // A tap before the delay takes that action and no other.
        alert.present(5.0);
        // Actions are numbered in the order they were added, so 1 is Cancel. The tap closes the
        // alert, which is why the next one is refused, and running to 20 goes well past the delay
        // to show that no confirmation is still pending.
        EXPECT_TRUE(alert.tapAction(1));
        EXPECT_FALSE(alert.tapAction(0));
        loop->runUntilDate(20.0);
        EXPECT_EQ(1, okTaps);
        EXPECT_EQ(1, cancelTaps);
    }
    // The main run loop is shared too; later tests get the real clock back.
    loop->setVirtualClock(false);
}
