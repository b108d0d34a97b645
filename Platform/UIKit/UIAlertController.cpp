/*
 * Prints an alert on the console and lets a one-shot timer on the main run loop take its first
 * action. The timer and an outside tap both end in tapAction, which marks the alert closed before
 * running the handler, so a handler may present it again. A file-wide pointer holds the latest
 * alert presented, and an alert clears it only while it points to itself.
 */
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/Logging/ConsolePrint.h"

namespace
{
UIAlertController* s_VisibleAlert = nullptr;
}

UIAlertController::UIAlertController(const char* title, const char* message)
    : m_Title(title != nullptr ? title : ""), m_Message(message != nullptr ? message : "")
{
}

UIAlertController::~UIAlertController()
{
    // The run loop holds a raw pointer to this alert, so a pending timer would fire into freed
    // memory.
    if (m_Timer != 0)
        NSRunLoop::mainRunLoop()->removeTimer(m_Timer);
    if (s_VisibleAlert == this)
        s_VisibleAlert = nullptr;
}

void UIAlertController::addAction(const char* title, Handler handler, void* userData)
{
    m_Actions.push_back(Action{title != nullptr ? title : "", handler, userData});
}

void UIAlertController::present(double autoConfirmSeconds)
{
    if (m_Visible)
        return;
    std::string actions;
    for (const Action& action : m_Actions)
        actions += " [" + action.title + "]";
    ConsolePrintf("[%s] %s%s\n", m_Title.c_str(), m_Message.c_str(), actions.c_str());
    m_Visible = true;
    s_VisibleAlert = this;
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    // A delay of zero or less is due at once: at clock 100, 5 gives 105 and -1 gives 100.
    m_Timer = loop->addTimer(loop->currentTime() + (autoConfirmSeconds > 0.0 ? autoConfirmSeconds : 0.0), 0.0,
                             &UIAlertController::AutoConfirm, this);
}

bool UIAlertController::tapAction(size_t index)
{
    if (!m_Visible || index >= m_Actions.size())
        return false;
    m_Visible = false;
    if (s_VisibleAlert == this)
        s_VisibleAlert = nullptr;
    if (m_Timer != 0)
        NSRunLoop::mainRunLoop()->removeTimer(m_Timer);
    m_Timer = 0;
    // Copied because the handler may add actions or destroy the alert while it runs; no member is
    // used after the call.
    const Action action = m_Actions[index];
    if (action.handler != nullptr)
        action.handler(action.userData);
    return true;
}

void UIAlertController::AutoConfirm(void* userData)
{
    UIAlertController* alert = static_cast<UIAlertController*>(userData);
    alert->m_Timer = 0; // a one-shot timer is gone once it fired
    if (!alert->tapAction(0))
    {
        // An alert without actions just closes.
        alert->m_Visible = false;
        if (s_VisibleAlert == alert)
            s_VisibleAlert = nullptr;
    }
}

namespace uikit
{
UIAlertController* VisibleAlert()
{
    return s_VisibleAlert;
}
} // namespace uikit
