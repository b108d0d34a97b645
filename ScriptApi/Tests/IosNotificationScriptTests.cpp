// The script-side notifications own their native records: finalizing one on the collector's
// finalizer thread gives its record back once; a zero handle gives nothing back.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <thread>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "PlatformDependent/iPhonePlayer/NotificationHelper.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace IosNotificationScriptTests
{
// Counts its destruction from whichever thread drops its last reference.
class CountedNotification : public UILocalNotification
{
protected:
    ~CountedNotification() override { s_Destroyed.fetch_add(1); }

public:
    static std::atomic<int> s_Destroyed;
};
std::atomic<int> CountedNotification::s_Destroyed{0};

// The first field of both classes, right after the object header.
struct NotificationObject : osk::Object
{
    intptr_t m_NativeHandle;
};

class IosNotificationScriptTest : public EngineObjectsTest
{
};

TEST_F(IosNotificationScriptTest, FinalizingANotificationReleasesItsRecordOnce)
{
    osk::Image* image = osk::RequireImage(TevraEngine::kCoreModuleImageName);
    ASSERT_NE(nullptr, image);
    osk::Class* local = osk::FindClass(image, "TevraEngine.iOS", "LocalNotification");
    osk::Class* remote = osk::FindClass(image, "TevraEngine.iOS", "RemoteNotification");
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, remote);
    const int destroyedBefore = CountedNotification::s_Destroyed.load();
    constexpr int kNotifications = 6;
    // Made on a thread of their own, so that no stack the collector scans keeps them; every
    // other local one owns a record, the remote ones have zero handles.
    std::thread maker(
        [&]
        {
            osk::ThreadAttachGuard attach;
            for (int i = 0; i < kNotifications; ++i)
            {
                auto* notification = static_cast<NotificationObject*>(osk::AllocateObject(i < 4 ? local : remote));
                if (i % 2 == 0 && i < 4)
                {
                    LocalNotificationRecord* record = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
                    record->notification = new CountedNotification();
                    notification->m_NativeHandle = reinterpret_cast<intptr_t>(record);
                }
            }
        });
    maker.join();
    for (int attempt = 0; attempt < 5 && CountedNotification::s_Destroyed.load() - destroyedBefore < 2; ++attempt)
    {
        osk::Collect();
        osk::WaitForPendingFinalizers();
    }
    EXPECT_EQ(2, CountedNotification::s_Destroyed.load() - destroyedBefore);
    // Nothing is released twice: further collections find nothing more to give back.
    osk::Collect();
    osk::WaitForPendingFinalizers();
    EXPECT_EQ(2, CountedNotification::s_Destroyed.load() - destroyedBefore);
}
} // namespace IosNotificationScriptTests
