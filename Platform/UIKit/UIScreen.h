#pragma once
// The screens of the device: the main screen first. On this platform they are descriptions set
// by tests and by the shell's --shell-* options; by default one screen of 375 x 667 points at
// scale 2 with a maximum of 60 frames per second and the sRGB gamut. Screens connect and
// disconnect at run time (uikit::ConnectScreen, uikit::DisconnectScreen), which posts
// "UIScreenDidConnectNotification" / "UIScreenDidDisconnectNotification" with the screen as the
// object. Main thread only, except the read-only queries.
#include <vector>
#include "Platform/UIKit/CGGeometry.h"

// The interface orientation codes: 1 portrait, 2 portrait upside down, 3 landscape right,
// 4 landscape left; 0 unknown.
enum UIInterfaceOrientation
{
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

enum UIDisplayGamut
{
    UIDisplayGamutUnspecified = -1,
    UIDisplayGamutSRGB = 0,
    UIDisplayGamutP3 = 1,
};

struct UIScreenDescription
{
    double width = 375.0; // points
    double height = 667.0;
    double scale = 2.0; // pixels per point
    int maximumFramesPerSecond = 60;
    UIDisplayGamut displayGamut = UIDisplayGamutSRGB;
    // The trait collection's force-touch capability: 0 unknown, 1 unavailable, 2 available.
    int forceTouchCapability = 1;
};

class UIScreen
{
public:
    // The screens; the pointers stay valid until the screens are set again.
    static std::vector<UIScreen*> screens();
    static UIScreen* mainScreen();

    // Origin 0, the size in points as the interface is turned: width and height swap while the
    // interface orientation is a landscape one.
    CGRect bounds() const;
    double scale() const;
    int forceTouchCapability() const { return m_Description.forceTouchCapability; }
    int maximumFramesPerSecond() const;
    UIDisplayGamut displayGamut() const; // of the screen's trait collection

    // The screen's display mode: its size in pixels in the screen's own (portrait) orientation.
    // Setting the current mode to the preferred one is the only change there is here.
    CGSize currentModeSize() const;
    void useCurrentModeAsPreferred() {}
    // 0 scale, 1 inset bounds, 2 none.
    int overscanCompensation() const { return m_OverscanCompensation; }
    void setOverscanCompensation(int compensation) { m_OverscanCompensation = compensation; }

    // 0 to 1 (set values are clamped).
    double brightness() const { return m_Brightness; }
    void setBrightness(double brightness);

    // The orientation of the interface shown on this screen; the coordinate space follows it.
    UIInterfaceOrientation interfaceOrientation() const { return m_InterfaceOrientation; }
    void setInterfaceOrientation(UIInterfaceOrientation orientation);
    // A point of the interface-oriented coordinate space in the screen's fixed (portrait) one.
    CGPoint convertPointToFixedCoordinateSpace(CGPoint point) const;

    explicit UIScreen(const UIScreenDescription& description) : m_Description(description) {}

private:
    UIScreenDescription m_Description;
    UIInterfaceOrientation m_InterfaceOrientation = UIInterfaceOrientationPortrait;
    double m_Brightness = 0.5;
    int m_OverscanCompensation = 0;
};

namespace uikit
{
// Replaces the screen list (the first is the main screen). False, changing nothing, for an empty
// list or a screen whose size or scale is not positive or whose rate is not 1 to 1000.
bool SetScreens(const std::vector<UIScreenDescription>& screens);
// Back to the one default screen.
void ResetScreens();
// Adds a screen after the others and posts the connect notification; null (nothing posted) when
// the description is not valid.
UIScreen* ConnectScreen(const UIScreenDescription& screen);
// Posts the disconnect notification for a screen other than the main one, then removes it (the
// pointer is invalid afterwards). False for the main screen or a screen not in the list.
bool DisconnectScreen(UIScreen* screen);
} // namespace uikit
