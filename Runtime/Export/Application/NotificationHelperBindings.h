#pragma once
// Internal-call bodies of TevraEngine.iOS.NotificationHelper: the finalizers of the script-side
// notification wrappers give back their native records here, on the collector's finalizer
// thread. A null handle does nothing.

// A LocalNotificationRecord: its notification released, the record freed under "Default".
void NotificationHelper_DestroyLocal(void* handle);
// A RemoteNotificationRecord: its payload released, its strings and the record freed.
void NotificationHelper_DestroyRemote(void* handle);
