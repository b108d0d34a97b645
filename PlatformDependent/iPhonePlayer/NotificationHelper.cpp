#include "PlatformDependent/iPhonePlayer/NotificationHelper.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/UIKit/UILocalNotification.h"

namespace NotificationHelper
{
void* ReleaseLocal(LocalNotificationRecord* record)
{
    if (record->notification != nullptr)
        record->notification->release();
    record->~LocalNotificationRecord();
    return record;
}

void* ReleaseRemote(RemoteNotificationRecord* record)
{
    if (record->userInfo != nullptr)
        record->userInfo->release();
    // The caller frees the storage without destroying the record: the strings are ended here.
    record->~RemoteNotificationRecord();
    return record;
}
} // namespace NotificationHelper
