#pragma once
// The application object: on this platform it keeps the settings the engine gives the system.
#include <atomic>

class UIApplication
{
public:
    static UIApplication* sharedApplication();

    // When set, the device does not dim or lock the screen for lack of touches.
    bool isIdleTimerDisabled() const { return m_IdleTimerDisabled.load(); }
    void setIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled.store(disabled); }

    // The interface orientation of the main screen (1 to 4; other values change nothing).
    void setStatusBarOrientation(int orientation);
    int statusBarOrientation() const;

private:
    std::atomic<bool> m_IdleTimerDisabled{false};
};
