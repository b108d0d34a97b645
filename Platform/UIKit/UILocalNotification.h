#pragma once
// A notification the application scheduled with the system, handed back to it when it fires
// while the application runs. Only what the application delegate hands along: its alert text.
#include <string>

class UILocalNotification
{
public:
    const std::string& alertBody() const { return m_AlertBody; }
    void setAlertBody(std::string body) { m_AlertBody = std::move(body); }

private:
    std::string m_AlertBody;
};
