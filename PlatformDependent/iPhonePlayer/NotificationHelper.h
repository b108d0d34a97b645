#pragma once
// The native records behind the script side's notification wrappers, and their release. A
// wrapper owns one record and gives it back when the scripting runtime finalizes the wrapper.
// Nothing in this build hands notifications to scripts yet, so only tests create records; they
// are made in memory of the label "Default":
//
//   LocalNotificationRecord* record = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
//   record->notification = new UILocalNotification(); // the record owns the first reference
//   ...
//   TEVRA_FREE(kMemDefault, NotificationHelper::ReleaseLocal(record));
#include "Runtime/Core/CoreString.h"

class NSDictionary;
class UILocalNotification;

// A local notification: one reference to the platform's notification object.
struct LocalNotificationRecord
{
    UILocalNotification* notification = nullptr;
};

// A remote notification: the alert text and the sound name its payload carried, and one reference
// to the payload dictionary itself.
struct RemoteNotificationRecord
{
    core::string alertBody;
    core::string soundName;
    NSDictionary* userInfo = nullptr;
};

namespace NotificationHelper
{
// Each takes a record (never null), drops the record's reference to its platform object (none
// held: nothing to drop) and ends the record's contents, so that the remote record's strings give
// their memory back too; answers the record's storage, which the caller then frees with the label
// "Default". Safe on any thread: the collector's finalizer thread calls them.
void* ReleaseLocal(LocalNotificationRecord* record);
void* ReleaseRemote(RemoteNotificationRecord* record);
} // namespace NotificationHelper
