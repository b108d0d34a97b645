/*
 * Keeps the orientation the device is held in and turns the key window's interface when its root
 * view controller agrees. RotateDevice records a valid orientation even when the interface stays
 * put, so AttemptRotationToDeviceOrientation and FitInterfaceToRootController can catch up with it
 * later. RotateInterface makes the announced turn, while FitInterfaceToRootController changes
 * screen and window directly. Supported orientations form a bit mask in which orientation n is bit
 * n.
 */
#include "Platform/UIKit/UIRotation.h"
#include <cmath>
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
int s_DeviceOrientation = UIInterfaceOrientationPortrait;

double AngleOf(int orientation)
{
    switch (orientation)
    {
        case UIInterfaceOrientationPortraitUpsideDown: return M_PI;
        case UIInterfaceOrientationLandscapeRight: return M_PI / 2.0;
        case UIInterfaceOrientationLandscapeLeft: return -M_PI / 2.0;
        default: return 0.0;
    }
}

bool IsOrientation(int orientation)
{
    return orientation >= UIInterfaceOrientationPortrait && orientation <= UIInterfaceOrientationLandscapeLeft;
}
} // namespace

namespace uikit
{
CGAffineTransform InterfaceRotation(int from, int to)
{
    if (from == to)
        return CGAffineTransform();
    // From landscape right to landscape left this is -pi/2 - pi/2 = -pi, a half turn.
    return CGAffineTransformMakeRotation(AngleOf(to) - AngleOf(from));
}

bool RotateDevice(int orientation)
{
    if (!IsOrientation(orientation))
        return false;
    s_DeviceOrientation = orientation;
    return RotateInterface(orientation);
}

int DeviceOrientation()
{
    return s_DeviceOrientation;
}

bool RotateInterface(int orientation)
{
    UIWindow* window = UIWindow::keyWindow();
    UIScreen* screen = window != nullptr ? window->screen() : nullptr;
    UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
    // The range check also keeps the shift by orientation below within 1 to 4.
    if (!IsOrientation(orientation) || screen == nullptr || controller == nullptr)
        return false;
    const int current = screen->interfaceOrientation();
    if (current == orientation || !controller->shouldAutorotate() ||
        (controller->supportedInterfaceOrientations() & (1 << orientation)) == 0)
        return false;

    UIViewControllerTransitionCoordinator coordinator(InterfaceRotation(current, orientation));
    // The sides swap only between a portrait and a landscape orientation, as both landscape codes
    // lie above both portrait ones: 375 x 667 becomes 667 x 375 from portrait to landscape right,
    // but stays as it is between the two landscapes.
    const bool swap =
        (current >= UIInterfaceOrientationLandscapeRight) != (orientation >= UIInterfaceOrientationLandscapeRight);
    const CGRect bounds = screen->bounds();
    CGSize size;
    size.width = swap ? bounds.height : bounds.width;
    size.height = swap ? bounds.width : bounds.height;
    // The controller hears of the new size while the screen still has the old orientation. The
    // window can take the turned bounds only after the screen has changed, and the coordinator
    // completes once layout is done.
    controller->viewWillTransitionToSize(size, &coordinator);
    screen->setInterfaceOrientation(static_cast<UIInterfaceOrientation>(orientation));
    window->setFrame(screen->bounds());
    window->layoutIfNeeded();
    coordinator.complete();
    return true;
}

bool AttemptRotationToDeviceOrientation()
{
    if (RotateInterface(s_DeviceOrientation))
        return true;
    UIWindow* window = UIWindow::keyWindow();
    UIScreen* screen = window != nullptr ? window->screen() : nullptr;
    UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
    if (screen == nullptr || controller == nullptr)
        return false;
    const int supported = controller->supportedInterfaceOrientations();
    // Reached when the device's orientation was refused or is already shown; an interface
    // orientation that is still supported then stays.
    if ((supported & (1 << screen->interfaceOrientation())) != 0)
        return false;
    for (int orientation = UIInterfaceOrientationPortrait; orientation <= UIInterfaceOrientationLandscapeLeft;
         ++orientation)
    {
        // Only the first supported orientation is tried, and its result is the answer:
        // shouldAutorotate can still refuse it.
        if ((supported & (1 << orientation)) != 0)
            return RotateInterface(orientation);
    }
    return false;
}

void FitInterfaceToRootController(UIWindow* window)
{
    if (window == nullptr || !window->isKeyWindow() || window->rootViewController() == nullptr ||
        window->screen() == nullptr)
        return;
    UIScreen* screen = window->screen();
    const int supported = window->rootViewController()->supportedInterfaceOrientations();
    if ((supported & (1 << screen->interfaceOrientation())) != 0)
        return;
    // Zero stands for none chosen yet: the loop runs only while it lasts, and a mask without any
    // orientation leaves the interface as it is.
    int orientation = (supported & (1 << s_DeviceOrientation)) != 0 ? s_DeviceOrientation : 0;
    for (int candidate = UIInterfaceOrientationPortrait;
         orientation == 0 && candidate <= UIInterfaceOrientationLandscapeLeft; ++candidate)
    {
        if ((supported & (1 << candidate)) != 0)
            orientation = candidate;
    }
    if (orientation == 0)
        return;
    screen->setInterfaceOrientation(static_cast<UIInterfaceOrientation>(orientation));
    window->setFrame(screen->bounds());
    window->layoutIfNeeded();
}

void ResetDeviceOrientation()
{
    s_DeviceOrientation = UIInterfaceOrientationPortrait;
}
} // namespace uikit
