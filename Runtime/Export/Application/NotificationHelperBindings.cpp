/*
 * Releases the contents of a native notification record, then frees the record's storage.
 */
#include "Runtime/Export/Application/NotificationHelperBindings.h"
#include "PlatformDependent/iPhonePlayer/NotificationHelper.h"
#include "Runtime/Allocator/MemoryMacros.h"

void NotificationHelper_DestroyLocal(void* handle)
{
    // Stays null for a null handle, so TEVRA_FREE is reached either way. Otherwise the release
    // call hands back the block to free.
    void* storage = nullptr;
    if (handle != nullptr)
        storage = NotificationHelper::ReleaseLocal(static_cast<LocalNotificationRecord*>(handle));
    TEVRA_FREE(kMemDefault, storage);
}

void NotificationHelper_DestroyRemote(void* handle)
{
    void* storage = nullptr;
    if (handle != nullptr)
        storage = NotificationHelper::ReleaseRemote(static_cast<RemoteNotificationRecord*>(handle));
    TEVRA_FREE(kMemDefault, storage);
}
