#include "Classes/UI/OrientationSupport.h"
#include <cmath>
#include <cstdio>
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

int NormalizeOrientation(int orientation)
{
    return orientation > 4 ? 1 : orientation;
}

CGAffineTransform RotationForOrientation(int orientation)
{
    switch (orientation)
    {
        case 2: return CGAffineTransformMakeRotation(M_PI);
        case 3: return CGAffineTransformMakeRotation(M_PI / 2.0);
        case 4: return CGAffineTransformMakeRotation(-M_PI / 2.0);
        default: return CGAffineTransform();
    }
}

CGAffineTransform RotationBetweenOrientations(int a, int b)
{
    return CGAffineTransformConcat(CGAffineTransformInvert(RotationForOrientation(a)), RotationForOrientation(b));
}

int ControllerOrientation(UIViewController* controller)
{
    UIView* view = controller != nullptr ? controller->view() : nullptr;
    UIWindow* window = view != nullptr ? view->window() : nullptr;
    UIScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr)
        return 1;
    const CGPoint origin = screen->convertPointToFixedCoordinateSpace(CGPoint());
    const double epsilon = 1.0 / 8388608.0; // 2^-23
    const bool xZero = std::fabs(origin.x) < epsilon;
    const bool yZero = std::fabs(origin.y) < epsilon;
    if (xZero && yZero)
        return 1;
    if (xZero)
        return 4;
    if (yZero)
        return 3;
    return 2;
}

int NormalizedControllerOrientation(UIViewController* controller)
{
    return NormalizeOrientation(ControllerOrientation(controller));
}

int OrientationAfterTransform(int current, const CGAffineTransform& transform)
{
    const float angle = atan2f(static_cast<float>(transform.b), static_cast<float>(transform.a)) * 57.29577951308232f;
    const int rotDeg = static_cast<int>(std::lround(angle));
    if (rotDeg == 0)
        return current;
    if (rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
    {
        NSHandleFailedAssertion("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180",
                                __func__, "Classes/UI/OrientationSupport", 101);
        return current;
    }
    if (current < 1 || current > 4)
    {
        printf("rotation unhandled: %d\n", rotDeg);
        return current;
    }
    // Rows: current orientation 1 to 4; columns: half turn, +90, -90.
    static const int kAfter[4][3] = {{2, 3, 4}, {1, 4, 3}, {4, 2, 1}, {3, 1, 2}};
    const int column = (rotDeg == 180 || rotDeg == -180) ? 0 : rotDeg == 90 ? 1 : 2;
    return kAfter[current - 1][column];
}

void ApplyOrientationToView(UIViewController* controller, UIView* view, int target)
{
    if (view == nullptr)
        return;
    const CGAffineTransform rotation = RotationBetweenOrientations(NormalizedControllerOrientation(controller), target);
    const CGAffineTransform change = CGAffineTransformConcat(CGAffineTransformInvert(view->transform()), rotation);
    const CGRect bounds = view->bounds();
    const double w = bounds.width;
    const double h = bounds.height;
    view->setTransform(rotation);
    CGRect turned;
    turned.width = std::fabs(w * change.a + h * change.c);
    turned.height = std::fabs(w * change.b + h * change.d);
    view->setBounds(turned);
}
