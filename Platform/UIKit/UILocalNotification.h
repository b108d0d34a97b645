#pragma once
// A notification the application schedules with the system, handed back to it when it fires
// while the application runs; shared by reference count. The application delegate hands its
// alert text along; the script side holds notifications through native records
// (PlatformDependent/iPhonePlayer/NotificationHelper.h) and gives its references back when its
// wrappers are finalized.
#include <string>
#include "Platform/Foundation/NSObject.h"

class UILocalNotification : public NSObject
{
public:
    UILocalNotification();

    const std::string& alertBody() const { return m_AlertBody; }
    void setAlertBody(std::string body) { m_AlertBody = std::move(body); }

protected:
    ~UILocalNotification() override;

private:
    std::string m_AlertBody;
};
