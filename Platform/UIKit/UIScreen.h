#pragma once
// The screens of the device: the main screen first. On this platform they are descriptions set
// by tests and by the shell's --shell-* options; by default one screen of 375 x 667 points at
// scale 2 with a maximum of 60 frames per second and the sRGB gamut.
#include <vector>

struct CGRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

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
};

class UIScreen
{
public:
    // The screens; the pointers stay valid until the screens are set again.
    static std::vector<UIScreen*> screens();
    static UIScreen* mainScreen();

    CGRect bounds() const; // origin 0, the size in points
    double scale() const;
    int maximumFramesPerSecond() const;
    UIDisplayGamut displayGamut() const; // of the screen's trait collection

    explicit UIScreen(const UIScreenDescription& description) : m_Description(description) {}

private:
    UIScreenDescription m_Description;
};

namespace uikit
{
// Replaces the screen list (the first is the main screen). False, changing nothing, for an empty
// list or a screen whose size or scale is not positive or whose rate is not 1 to 1000.
bool SetScreens(const std::vector<UIScreenDescription>& screens);
// Back to the one default screen.
void ResetScreens();
} // namespace uikit
