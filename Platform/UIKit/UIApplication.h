#pragma once
// The application object: on this platform it keeps the settings the engine gives the system.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The keys of the options the system hands the application delegate with a URL to open: the
// bundle identifier of the application that asked (text) and what it passed along (any object).
extern const char* const UIApplicationOpenURLOptionsSourceApplicationKey;
extern const char* const UIApplicationOpenURLOptionsAnnotationKey;

class UIApplication
{
public:
    static UIApplication* sharedApplication();

    // When set, the device does not dim or lock the screen for lack of touches.
    bool isIdleTimerDisabled() const { return m_IdleTimerDisabled.load(); }
    void setIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled.store(disabled); }

    // While the count of begins exceeds the count of ends, touches are not handed to the
    // application's views (the frame pump does not pump them).
    void beginIgnoringInteractionEvents() { ++m_IgnoringInteractionEvents; }
    void endIgnoringInteractionEvents()
    {
        if (m_IgnoringInteractionEvents > 0)
            --m_IgnoringInteractionEvents;
    }
    bool isIgnoringInteractionEvents() const { return m_IgnoringInteractionEvents > 0; }

    // The interface orientation of the main screen (1 to 4; other values change nothing).
    void setStatusBarOrientation(int orientation);
    int statusBarOrientation() const;

    // Hands a URL to the system. Nothing on this platform opens it: the URLs are kept, in
    // order, for whoever inspects what the application asked for. False for an empty text or
    // one with spaces or control characters, which makes no URL.
    bool openURL(const std::string& url);
    std::vector<std::string> openedURLs() const;

private:
    std::atomic<bool> m_IdleTimerDisabled{false};
    int m_IgnoringInteractionEvents = 0; // main thread
    mutable std::mutex m_URLMutex;
    std::vector<std::string> m_OpenedURLs;
};
