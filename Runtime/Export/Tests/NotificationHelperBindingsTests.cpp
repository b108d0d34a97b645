// The bodies that the finalizers of the script-side notification wrappers call, resolved by their
// script-side signatures: a zero handle does nothing; a record gives back its reference to the
// platform object and its memory under "Default", on whichever thread the finalizer runs.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "PlatformDependent/iPhonePlayer/NotificationHelper.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// Resolve compares this exact type with the registered one, so a change to the bodies' signature
// has to be made here too.
typedef void (*DestroyFunction)(void* handle);

// Looks a body up by its script signature and may return null after recording a failure. It uses
// EXPECT because the ASSERT macros return without a value and so cannot stand in a function that
// returns one; SetUp does the asserting.
DestroyFunction Resolve(const char* signature)
{
    const void* function = osk::FindInternalCall(signature);
    EXPECT_NE(nullptr, function) << signature;
    // Called through exactly the body's type, as the script side calls it.
    const osk::InternalCallType type = osk::FindInternalCallType(signature);
    // A missing type counts as a mismatch, and the null test must come first because the type is
    // dereferenced after it.
    EXPECT_TRUE(type != nullptr && *type == typeid(DestroyFunction))
        << signature << " is " << osk::DescribeInternalCallType(type) << ", called as "
        << osk::DescribeInternalCallType(&typeid(DestroyFunction));
    return reinterpret_cast<DestroyFunction>(const_cast<void*>(function));
}

// Counts its destruction, to show that the last reference went.
class CountedNotification : public UILocalNotification
{
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the notification.
    explicit CountedNotification(int& destroyed) : m_Destroyed(destroyed) {}

protected:
    // Protected, so a test can neither delete the object nor put it on the stack; it has to go
    // through release().
    ~CountedNotification() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

// The same, counted from the finalizer thread.
class FinalizedNotification : public UILocalNotification
{
protected:
    // Atomic, because the finalizer thread counts while the test's thread reads.
    ~FinalizedNotification() override { s_Destroyed.fetch_add(1); }

public:
    // Shared by all instances and not reset, so a test compares it with a value read beforehand.
    static std::atomic<int> s_Destroyed;
};
std::atomic<int> FinalizedNotification::s_Destroyed{0};

// A script object owning a native handle that its finalizer gives back, as the script side's
// notification wrappers do.
struct NotificationHolder : osk::Object
{
    // Holds a LocalNotificationRecord pointer as an integer, or zero when there is nothing to give
    // back.
    intptr_t m_NativeHandle;
};
// Null until DefineHolderImage has run, so the image must be required before a holder is
// allocated.
osk::Class* s_HolderClass = nullptr;
std::atomic<int> s_HoldersFinalized{0};
const char kHolderImage[] = "NotificationHelperTests.dll";

// Gives the record back first and counts afterwards. Once the count has reached the number of
// holders, their records are known to have been released too.
void Holder_Finalize(osk::Object* self)
{
    // One slot for all calls, so the looked-up address can be kept between finalizers; atomic
    // because the function may run on more than one thread.
    static std::atomic<const void*> s_Slot{nullptr};
    osk::ResolveInternalCallCached<void (*)(void*)>(s_Slot,
                                                    "TevraEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)")(
        reinterpret_cast<void*>(static_cast<NotificationHolder*>(self)->m_NativeHandle));
    s_HoldersFinalized.fetch_add(1);
}

void DefineHolderImage(osk::Image& image)
{
    // The handle is a native address and not a script reference, so the class can be declared free
    // of pointers for the collector.
    s_HolderClass = osk::ClassBuilder(image, "NotificationTests", "Holder", sizeof(NotificationHolder))
                        .PointerFree()
                        .Field("m_NativeHandle", osk::ByVal(osk::Corlib().intptr),
                               osk::OffsetOf(&NotificationHolder::m_NativeHandle))
                        .Finalizer(&Holder_Finalize)
                        .Done();
}
// Registers the image's name during static initialisation, before any test asks for it.
osk::ImageRegistration s_HolderImage(kHolderImage, &DefineHolderImage);

// Counts the destruction of a payload as CountedNotification does for a notification, with the
// same demand that the counter outlive it.
class CountedDictionary : public NSDictionary
{
public:
    CountedDictionary(const NSPropertyListValue& contents, int& destroyed)
        : NSDictionary(contents), m_Destroyed(destroyed)
    {
    }

protected:
    ~CountedDictionary() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

// Live blocks of the allocators behind "Default" and the engine strings' label.
int LiveBlocksOfDefaultAndStrings()
{
    // A set, because both labels may be served by one allocator: with 10 live blocks it must add
    // 10 to the sum, not 20.
    std::set<BaseAllocator*> allocators{GetMemoryManager().GetAllocator(kMemDefault),
                                        GetMemoryManager().GetAllocator(kMemString)};
    int blocks = 0;
    for (BaseAllocator* allocator : allocators)
        blocks += allocator->GetNumberOfAllocations();
    return blocks;
}

// Longer than any string's inline storage, so that the text lives in a block of its own.
const char kLongAlert[] = "Your hangar has finished refitting the heavy assault frame; report to the bay";
const char kLongSound[] = "Sounds/Notifications/hangar_refit_complete_long_name.caf";

NSPropertyListValue Payload()
{
    NSPropertyListValue payload;
    payload.Set("mission", NSPropertyListValue::String("refit"));
    return payload;
}

class NotificationHelperBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so the registration is repeated within one process.
        RegisterAllInternalCalls();
        m_DestroyLocal = Resolve("TevraEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)");
        m_DestroyRemote = Resolve("TevraEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)");
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null pointer.
        ASSERT_TRUE(m_DestroyLocal != nullptr && m_DestroyRemote != nullptr);
    }

    DestroyFunction m_DestroyLocal = nullptr;
    DestroyFunction m_DestroyRemote = nullptr;
};
} // namespace

TEST_F(NotificationHelperBindingsTest, AZeroHandleDoesNothing)
{
    // Compares totals, so it shows that the two calls leave no block more or fewer.
    const int before = LiveBlocksOfDefaultAndStrings();
    m_DestroyLocal(nullptr);
    m_DestroyRemote(nullptr);
    EXPECT_EQ(before, LiveBlocksOfDefaultAndStrings());
}

TEST_F(NotificationHelperBindingsTest, ALocalRecordReleasesItsNotificationAndIsFreedUnderDefault)
{
    int destroyed = 0;
    // Starts with the test's own reference; the retain below makes it two, and the destroyed
    // record must bring it back to one.
    UILocalNotification* shared = new CountedNotification(destroyed);
    UILocalNotification* sole = new CountedNotification(destroyed);
    // Taken after both notifications exist. The count must return to this value although `sole` is
    // destroyed in between, so it follows the records' blocks and not the notifications.
    const int before = LiveBlocksOfDefaultAndStrings();

    LocalNotificationRecord* holding = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
    holding->notification = static_cast<UILocalNotification*>(shared->retain());
    LocalNotificationRecord* owning = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
    owning->notification = sole; // the record takes over the creator's reference
    // Never given a notification, so destroying it must free the block with nothing to release.
    LocalNotificationRecord* empty = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
    // Makes sure that the block really comes from the allocator being counted; otherwise the
    // balance below would prove nothing.
    ASSERT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(holding));
    EXPECT_EQ(before + 3, LiveBlocksOfDefaultAndStrings());

    m_DestroyLocal(holding);
    EXPECT_EQ(1u, shared->retainCount()) << "the record's reference went, the test's stays";
    // Drops the only reference, so `sole` dangles from here on.
    m_DestroyLocal(owning);
    EXPECT_EQ(1, destroyed) << "the record held the last reference";
    m_DestroyLocal(empty);
    EXPECT_EQ(before, LiveBlocksOfDefaultAndStrings()) << "each record freed under Default";

    EXPECT_EQ(1, destroyed) << "the shared notification lives on";
    shared->release();
    EXPECT_EQ(2, destroyed);
}

TEST_F(NotificationHelperBindingsTest, ARemoteRecordReleasesItsPayloadAndFreesItsStrings)
{
    int destroyed = 0;
    NSDictionary* payload = new CountedDictionary(Payload(), destroyed);
    // The payload already exists and outlives the last count, so it cannot disturb the balance.
    const int before = LiveBlocksOfDefaultAndStrings();

    RemoteNotificationRecord* record = TEVRA_NEW(RemoteNotificationRecord, kMemDefault)();
    record->alertBody = kLongAlert;
    record->soundName = kLongSound;
    // Gives the record a second reference, so that the test can still read the count after the
    // record is gone.
    record->userInfo = static_cast<NSDictionary*>(payload->retain());
    RemoteNotificationRecord* bare = TEVRA_NEW(RemoteNotificationRecord, kMemDefault)();
    ASSERT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(record));
    // The two records account for two blocks, and anything above that belongs to the strings.
    // Without this the final count could not show that the text was freed.
    ASSERT_GT(LiveBlocksOfDefaultAndStrings(), before + 2) << "the strings hold blocks of their own";

    m_DestroyRemote(record);
    EXPECT_EQ(1u, payload->retainCount());
    m_DestroyRemote(bare);
    EXPECT_EQ(before, LiveBlocksOfDefaultAndStrings()) << "the records and their strings are freed";

    EXPECT_EQ(0, destroyed);
    payload->release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(NotificationHelperBindingsTest, RecordsAreReleasedOnAnotherThread)
{
    // The collector's finalizer thread is where script wrappers give their records back.
    int destroyed = 0;
    LocalNotificationRecord* local = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
    // The record holds the only reference, so the notification is destroyed on the thread that
    // destroys the record.
    local->notification = new CountedNotification(destroyed);
    RemoteNotificationRecord* remote = TEVRA_NEW(RemoteNotificationRecord, kMemDefault)();
    remote->alertBody = kLongAlert;
    remote->userInfo = new CountedDictionary(Payload(), destroyed);

    std::thread finalizer(
        [&]
        {
            m_DestroyLocal(local);
            m_DestroyRemote(remote);
            m_DestroyLocal(nullptr);
        });
    // The counter is a plain int; the join orders the thread's increments before the read that
    // follows.
    finalizer.join();
    EXPECT_EQ(2, destroyed);
}

TEST_F(NotificationHelperBindingsTest, FinalizedWrappersGiveTheirRecordsBackOnTheFinalizerThread)
{
    // Has to come before any use of s_HolderClass, which is filled in when the image is defined.
    ASSERT_NE(nullptr, osk::RequireImage(kHolderImage));
    ASSERT_NE(nullptr, s_HolderClass);
    // Both counters only rise and are never reset, so the test works with differences from these
    // values.
    const int destroyedBefore = FinalizedNotification::s_Destroyed.load();
    const int finalizedBefore = s_HoldersFinalized.load();
    constexpr int kHolders = 8;
    // Made on a thread of their own, so that no stack the collector scans keeps them once it ends;
    // every other holder has a zero handle.
    std::thread maker(
        []
        {
            // The thread must be attached to the script runtime before it allocates script
            // objects, and the guard keeps it attached for the whole scope.
            osk::ThreadAttachGuard attach;
            for (int i = 0; i < kHolders; ++i)
            {
                auto* holder = static_cast<NotificationHolder*>(osk::AllocateObject(s_HolderClass));
                // Holders 0, 2, 4 and 6 get a record, so 4 of the 8 finalizers have something to
                // destroy.
                if (i % 2 == 0)
                {
                    LocalNotificationRecord* record = TEVRA_NEW(LocalNotificationRecord, kMemDefault)();
                    record->notification = new FinalizedNotification();
                    holder->m_NativeHandle = reinterpret_cast<intptr_t>(record);
                }
            }
        });
    maker.join();
    // One collection need not reach every holder, so up to three are tried, stopping once all
    // eight have been finalized. Waiting for pending finalizers is needed because they run on
    // another thread.
    for (int attempt = 0; attempt < 3 && s_HoldersFinalized.load() - finalizedBefore < kHolders; ++attempt)
    {
        osk::Collect();
        osk::WaitForPendingFinalizers();
    }
    ASSERT_EQ(kHolders, s_HoldersFinalized.load() - finalizedBefore);
    // 8 / 2 = 4 notifications must have gone. The finalizers count themselves last, so the
    // assertion above already guarantees that these destructions are complete.
    EXPECT_EQ(kHolders / 2, FinalizedNotification::s_Destroyed.load() - destroyedBefore);
}
