#pragma once
// A notification the application schedules or receives locally, shared by reference count. The
// script side holds these through native records (PlatformDependent/iPhonePlayer/
// NotificationHelper.h) and gives its references back when its wrappers are finalized; nothing
// reads a notification's contents yet, so it carries none.
#include "Platform/Foundation/NSObject.h"

class UILocalNotification : public NSObject
{
public:
    UILocalNotification();

protected:
    ~UILocalNotification() override;
};
