/*
 * Owns the screens and answers questions about their geometry. The list sits behind one mutex, and
 * lookups that find it empty add a default screen, so mainScreen, which returns the first entry,
 * has one to give. Callers get raw pointers, which last until SetScreens, ResetScreens or
 * DisconnectScreen drops the screen. A screen stores its portrait size, and bounds and point
 * conversion apply the interface orientation on top. Connecting and disconnecting post their
 * notifications outside the lock.
 */
#include "Platform/UIKit/UIScreen.h"
#include <algorithm>
#include <memory>
#include <mutex>
#include "Platform/Foundation/NSNotificationCenter.h"

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
struct ScreenState
{
    std::mutex mutex;
    std::vector<std::unique_ptr<UIScreen>> screens;
};

ScreenState& GetState()
{
    static ScreenState s_State;
    return s_State;
}

// The caller must hold state.mutex, since this may add to the list.
void EnsureDefault(ScreenState& state)
{
    if (state.screens.empty())
        state.screens.push_back(std::make_unique<UIScreen>(UIScreenDescription()));
}

bool IsValid(const UIScreenDescription& screen)
{
    // A NaN size or scale is rejected as well, since it compares false.
    return screen.width > 0.0 && screen.height > 0.0 && screen.scale > 0.0 && screen.maximumFramesPerSecond >= 1 &&
           screen.maximumFramesPerSecond <= 1000;
}
} // namespace

std::vector<UIScreen*> UIScreen::screens()
{
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    EnsureDefault(state);
    // A snapshot: later connects and disconnects do not change it.
    std::vector<UIScreen*> result;
    for (const auto& screen : state.screens)
        result.push_back(screen.get());
    return result;
}

UIScreen* UIScreen::mainScreen()
{
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    EnsureDefault(state);
    return state.screens.front().get();
}

namespace
{
bool IsLandscape(UIInterfaceOrientation orientation)
{
    return orientation == UIInterfaceOrientationLandscapeRight || orientation == UIInterfaceOrientationLandscapeLeft;
}
} // namespace

CGRect UIScreen::bounds() const
{
    CGRect rect;
    const bool swap = IsLandscape(m_InterfaceOrientation);
    // A 375 x 812 screen gives 812 x 375 in both landscapes.
    rect.width = swap ? m_Description.height : m_Description.width;
    rect.height = swap ? m_Description.width : m_Description.height;
    return rect;
}

CGSize UIScreen::currentModeSize() const
{
    CGSize size;
    // Taken from the portrait size whatever the interface orientation: 375 x 812 points at scale 3
    // give 1125 x 2436 pixels.
    size.width = m_Description.width * m_Description.scale;
    size.height = m_Description.height * m_Description.scale;
    return size;
}

void UIScreen::setBrightness(double brightness)
{
    m_Brightness = std::clamp(brightness, 0.0, 1.0);
}

void UIScreen::setInterfaceOrientation(UIInterfaceOrientation orientation)
{
    if (orientation >= UIInterfaceOrientationPortrait && orientation <= UIInterfaceOrientationLandscapeLeft)
        m_InterfaceOrientation = orientation;
}

CGPoint UIScreen::convertPointToFixedCoordinateSpace(CGPoint point) const
{
    // The fixed space is the portrait one; the interface space is it turned by the interface
    // orientation, so its origin sits at another corner of the fixed space.
    const double width = m_Description.width;
    const double height = m_Description.height;
    CGPoint fixed;
    switch (m_InterfaceOrientation)
    {
        case UIInterfaceOrientationPortraitUpsideDown:
            fixed.x = width - point.x;
            fixed.y = height - point.y;
            break;
        case UIInterfaceOrientationLandscapeRight:
            // On a 375 x 812 screen, (100, 20) becomes (355, 100): the interface's origin is the
            // fixed space's top right corner.
            fixed.x = width - point.y;
            fixed.y = point.x;
            break;
        case UIInterfaceOrientationLandscapeLeft:
            // Here (100, 20) becomes (20, 712), as the origin is the bottom left corner.
            fixed.x = point.y;
            fixed.y = height - point.x;
            break;
        default: fixed = point; break;
    }
    return fixed;
}

double UIScreen::scale() const
{
    return m_Description.scale;
}

int UIScreen::maximumFramesPerSecond() const
{
    return m_Description.maximumFramesPerSecond;
}

UIDisplayGamut UIScreen::displayGamut() const
{
    return m_Description.displayGamut;
}

namespace uikit
{
bool SetScreens(const std::vector<UIScreenDescription>& screens)
{
    if (screens.empty())
        return false;
    // The descriptions are all checked before anything changes, so one bad entry leaves the
    // current screens in place.
    for (const UIScreenDescription& screen : screens)
    {
        if (!IsValid(screen))
            return false;
    }
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The old screens are destroyed here, so pointers handed out before become invalid; no
    // notification is posted.
    state.screens.clear();
    for (const UIScreenDescription& screen : screens)
        state.screens.push_back(std::make_unique<UIScreen>(screen));
    return true;
}

void ResetScreens()
{
    ScreenState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The next lookup builds the default screen anew, with its orientation and brightness back at
    // their initial values.
    state.screens.clear();
}

UIScreen* ConnectScreen(const UIScreenDescription& description)
{
    if (!IsValid(description))
        return nullptr;
    UIScreen* screen = nullptr;
    {
        ScreenState& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Without this, connecting to an empty list would make the new screen the main one.
        EnsureDefault(state);
        state.screens.push_back(std::make_unique<UIScreen>(description));
        screen = state.screens.back().get();
    }
    // Observers ask the screen list again: the lock is not held while they run.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIScreenDidConnectNotification, screen);
    return screen;
}

bool DisconnectScreen(UIScreen* screen)
{
    ScreenState& state = GetState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        EnsureDefault(state);
        // The search starts after the main screen, which therefore cannot be disconnected;
        // EnsureDefault makes sure that begin() + 1 is a valid position.
        auto found = std::find_if(state.screens.begin() + 1, state.screens.end(),
                                  [screen](const std::unique_ptr<UIScreen>& entry) { return entry.get() == screen; });
        if (screen == nullptr || found == state.screens.end())
            return false;
    }
    // The screen stays valid while observers let go of it.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIScreenDidDisconnectNotification, screen);
    // Declared outside the block so that the screen is destroyed after the lock is released.
    std::unique_ptr<UIScreen> removed;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Searched again, from the start, because observers may have changed the list while the
        // lock was free; if the screen is already gone, nothing is moved.
        auto found = std::find_if(state.screens.begin(), state.screens.end(),
                                  [screen](const std::unique_ptr<UIScreen>& entry) { return entry.get() == screen; });
        if (found != state.screens.end())
        {
            removed = std::move(*found);
            state.screens.erase(found);
        }
    }
    return true;
}
} // namespace uikit
