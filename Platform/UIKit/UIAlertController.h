#pragma once
// Alerts. On this platform nobody taps them: presenting one prints it on the console as
//   [Debug] You can attach a native debugger now if you want [Ok]
// and, unless a test (or the shell) taps an action first, its first action is taken on its own
// once autoConfirmSeconds have passed on the main run loop's clock. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class UIAlertController
{
public:
    typedef void (*Handler)(void* userData);

    UIAlertController(const char* title, const char* message);
    ~UIAlertController();
    UIAlertController(const UIAlertController&) = delete;
    UIAlertController& operator=(const UIAlertController&) = delete;

    void addAction(const char* title, Handler handler, void* userData);
    void present(double autoConfirmSeconds);
    bool isVisible() const { return m_Visible; }
    // Takes the action (its handler runs) and closes the alert; false when the alert is not
    // visible or has no such action.
    bool tapAction(size_t index);

    const std::string& title() const { return m_Title; }
    const std::string& message() const { return m_Message; }

private:
    static void AutoConfirm(void* userData);

    struct Action
    {
        std::string title;
        Handler handler;
        void* userData;
    };
    std::string m_Title;
    std::string m_Message;
    std::vector<Action> m_Actions;
    bool m_Visible = false;
    uint64_t m_Timer = 0;
};

namespace uikit
{
// The alert on screen, or null.
UIAlertController* VisibleAlert();
} // namespace uikit
