/*
 * Exercises markers, the profiler manager and its recorders with GoogleTest. Many tests build a
 * manager on the stack, and those that listen on the shared static marker take their records off
 * again or leave that to the manager's destructor, because later tests expect the marker to have
 * no callbacks. Listeners are small log structs passed as user data to static functions, which
 * note what they are told. One test destroys and recreates the global manager instead, and the
 * last one runs emitting threads against recorders that come and go.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/PlatformTime.h"

namespace
{
ProfilerMarker s_StaticMarker(kProfilerCategoryOther, "ProfilerTests.Static");
// Two markers with one name in different categories, registered by static initialisers. A later
// test uses them to check that they share an identifier once the manager is created.
ProfilerMarker s_SameNameRender(kProfilerCategoryRender, "ProfilerTests.SameName");
ProfilerMarker s_SameNameAudio(kProfilerCategoryAudio, "ProfilerTests.SameName", kProfilerMarkerFlagNone);

TEST(ProfilerCategories, TableHoldsNamesAndColours)
{
    struct Case
    {
        uint16_t index;
        const char* name;
        uint32_t color;
    } cases[] = {{0, "Render", 0x7B9E05FF}, {1, "Scripts", 0x3488A7FF},   {5, "Physics", 0xCC7000FF},
                 {17, "GC", 0x72680CFF},    {24, "Internal", 0x646464BF}, {29, "Build Interface", 0x4EC9B0FF},
                 {30, "Input", 0x4EC9F0FF}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, GetCategoryName(c.index));
        EXPECT_EQ(c.color, GetCategoryInfo(c.index).color);
        const uint8_t* rgba = GetCategoryColor(c.index);
        // Puts the four bytes back together with the first as the highest, so 0x7B9E05FF must lie
        // in memory as 7B, 9E, 05, FF whatever the byte order of the platform.
        EXPECT_EQ(c.color, (uint32_t(rgba[0]) << 24) | (uint32_t(rgba[1]) << 16) | (uint32_t(rgba[2]) << 8) | rgba[3]);
    }
    // The cases above sample a few indices; this loop finds a gap anywhere in the range, but
    // checks only that a name is there.
    for (uint16_t i = 0; i < kProfilerCategoryCount; ++i)
        EXPECT_NE(nullptr, GetCategoryName(i));
}

struct EventLog
{
    std::vector<std::string> calls;
    // Begin and End pass no metadata, so both expectations hold for each event logged here. An
    // entry is the marker's name and the kind of event, such as "ProfilerTests.Static begin".
    static void Record(const ProfilerMarker* marker, uint32_t type, uint32_t count, const void* metadata,
                       void* userData)
    {
        EXPECT_EQ(0u, count);
        EXPECT_EQ(nullptr, metadata);
        EventLog* log = static_cast<EventLog*>(userData);
        log->calls.push_back(std::string(marker->GetName()) + (type == kProfilerMarkerEventBegin ? " begin" : " end"));
    }
};

TEST(ProfilerMarker, WithoutListenersBeginAndEndCallNothing)
{
    EXPECT_FALSE(s_StaticMarker.HasCallbacks());
    s_StaticMarker.Begin();
    s_StaticMarker.End();
    // Covers the same two calls through the scope object; its End runs as the test returns.
    ProfilerMarkerScope scope(s_StaticMarker);
}

TEST(ProfilerMarker, ChainedRecordsAreCalledNewestFirstForEveryEvent)
{
    ProfilerManager manager(kMemProfiler);
    EventLog first, second;
    // The records live in this stack frame while the marker is static, so they must be off the
    // chain before the function returns.
    ProfilerMarkerCallback a{&EventLog::Record, &first, nullptr};
    ProfilerMarkerCallback b{&EventLog::Record, &second, nullptr};
    manager.AddMarkerCallback(&a, &s_StaticMarker);
    manager.AddMarkerCallback(&b, &s_StaticMarker);
    {
        ProfilerMarkerScope scope(s_StaticMarker);
    }
    EXPECT_EQ((std::vector<std::string>{"ProfilerTests.Static begin", "ProfilerTests.Static end"}), first.calls);
    // Equal logs show that attaching the second record did not replace the first: each got both
    // events.
    EXPECT_EQ(first.calls, second.calls);

    // The newest record is the head of the chain.
    struct Order
    {
        std::vector<int> seen;
    } seen;
    // A lambda without captures converts to the plain function pointer a record needs, so its
    // state has to come in through the user data.
    ProfilerMarkerCallback c{[](const ProfilerMarker*, uint32_t, uint32_t, const void*, void* p)
                             { static_cast<Order*>(p)->seen.push_back(1); },
                             &seen, nullptr};
    ProfilerMarkerCallback d{[](const ProfilerMarker*, uint32_t, uint32_t, const void*, void* p)
                             { static_cast<Order*>(p)->seen.push_back(2); },
                             &seen, nullptr};
    manager.RemoveMarkerCallback(&a, &s_StaticMarker);
    manager.RemoveMarkerCallback(&b, &s_StaticMarker);
    manager.RemoveMarkerCallback(&b, &s_StaticMarker); // not on the chain any more: nothing
    manager.AddMarkerCallback(&c, &s_StaticMarker);
    manager.AddMarkerCallback(&d, &s_StaticMarker);
    // Only a begin is sent, so each record adds one number: d was attached last and writes 2, then
    // c writes 1.
    s_StaticMarker.Begin();
    EXPECT_EQ((std::vector<int>{2, 1}), seen.seen);
    manager.RemoveMarkerCallback(&c, &s_StaticMarker);
    manager.RemoveMarkerCallback(&d, &s_StaticMarker);
    EXPECT_FALSE(s_StaticMarker.HasCallbacks());
}

TEST(ProfilerMarker, StaticMarkersReceiveIdentifiersWhenTheManagerIsCreated)
{
    // Remembered so that the test ends as it began: the manager created below stays only if there
    // was one before.
    const bool hadManager = GetProfilerManager() != nullptr;
    ProfilerManager::Destroy();
    ASSERT_EQ(nullptr, GetProfilerManager());

    // Raw storage gives a marker whose registration the test can time itself. It must be static,
    // because the global list keeps pointing at it after the test.
    alignas(ProfilerMarker) static unsigned char storage[sizeof(ProfilerMarker)];
    ProfilerMarker* late = reinterpret_cast<ProfilerMarker*>(storage);
    // Static storage starts zeroed, so the name is null until the first Register. When the test is
    // repeated in one process the marker is already linked and need not be at the head.
    const bool firstRun = reinterpret_cast<const ProfilerMarker*>(storage)->GetName() == nullptr;
    ProfilerMarker::Register(late, kProfilerCategoryLoading, "ProfilerTests.RegisteredWithoutManager",
                             kProfilerMarkerFlagDefault);
    EXPECT_EQ(kInvalidProfilerMarkerId, late->GetId());
    if (firstRun)
    {
        EXPECT_EQ(late, GetStaticMarkerList()); // linked at the head
    }
    // Registering again (a repeated run) leaves the list a list.
    ProfilerMarker::Register(late, kProfilerCategoryLoading, "ProfilerTests.RegisteredWithoutManager",
                             kProfilerMarkerFlagDefault);
    int appearances = 0;
    size_t length = 0;
    // The length limit ends the walk if the list has become a loop, so the test fails after 100000
    // steps instead of hanging.
    for (ProfilerMarker* marker = GetStaticMarkerList(); marker != nullptr && length < 100000;
         marker = marker->GetNext(), ++length)
        appearances += marker == late;
    EXPECT_EQ(1, appearances);
    EXPECT_LT(length, 100000u);

    // Creation has to pick the marker up from the static list: it had no identifier until now, and
    // nothing here registers it with the manager by hand.
    ProfilerManager::Create();
    ProfilerManager* manager = GetProfilerManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_NE(kInvalidProfilerMarkerId, late->GetId());
    EXPECT_EQ(late, manager->FindMarker("ProfilerTests.RegisteredWithoutManager"));
    // Same name before the manager existed: one identifier whatever the category, both listed.
    EXPECT_EQ(s_SameNameRender.GetId(), s_SameNameAudio.GetId());
    bool renderListed = false, audioListed = false;
    // Sharing an identifier must not drop either marker, so the list is searched for both
    // addresses.
    for (uint32_t i = 0; i < manager->GetMarkerCount(); ++i)
    {
        renderListed |= manager->GetMarker(i) == &s_SameNameRender;
        audioListed |= manager->GetMarker(i) == &s_SameNameAudio;
    }
    EXPECT_TRUE(renderListed && audioListed);
    // An index one past the end gives null.
    EXPECT_EQ(nullptr, manager->GetMarker(manager->GetMarkerCount()));
    EXPECT_EQ(nullptr, manager->FindMarker("ProfilerTests.NoSuchMarker"));
    if (!hadManager)
        ProfilerManager::Destroy();
}

// Keeps the address of each marker announced to it, so a test can check how many announcements
// came and for which marker.
struct CreatedLog
{
    std::vector<const ProfilerMarker*> markers;
    static void Record(const ProfilerMarker* marker, void* userData)
    {
        static_cast<CreatedLog*>(userData)->markers.push_back(marker);
    }
};

TEST(ProfilerManager, LaterMarkersShareIdentifiersOnlyWithinTheirCategory)
{
    ProfilerManager manager(kMemProfiler);
    alignas(ProfilerMarker) static unsigned char storage[3][sizeof(ProfilerMarker)];
    ProfilerMarker* first = reinterpret_cast<ProfilerMarker*>(storage[0]);
    ProfilerMarker* twin = reinterpret_cast<ProfilerMarker*>(storage[1]);
    ProfilerMarker* other = reinterpret_cast<ProfilerMarker*>(storage[2]);
    // Linked into the global list only; this manager registers them explicitly.
    ProfilerMarker::Register(first, kProfilerCategoryAI, "ProfilerTests.Later", 8);
    ProfilerMarker::Register(twin, kProfilerCategoryAI, "ProfilerTests.Later", 8);
    ProfilerMarker::Register(other, kProfilerCategoryVFX, "ProfilerTests.Later", 8);

    EXPECT_EQ(first, manager.RegisterMarker(first));
    const uint32_t count = manager.GetMarkerCount();
    CreatedLog created;
    manager.RegisterMarkerCreatedCallback(&CreatedLog::Record, &created);
    EXPECT_EQ(count, created.markers.size()); // told about every known marker at once
    // Emptied so that the checks below see only the announcements made from here on.
    created.markers.clear();

    // The twin has both name and category in common with the first, so registration returns the
    // first, shares its identifier, announces nothing and leaves the count alone.
    EXPECT_EQ(first, manager.RegisterMarker(twin));
    EXPECT_EQ(first->GetId(), twin->GetId());
    EXPECT_TRUE(created.markers.empty());
    EXPECT_EQ(count, manager.GetMarkerCount());

    // The same name in another category counts as a new marker, with its own identifier and one
    // announcement.
    EXPECT_EQ(other, manager.RegisterMarker(other));
    EXPECT_NE(first->GetId(), other->GetId());
    ASSERT_EQ(1u, created.markers.size());
    EXPECT_EQ(other, created.markers[0]);
    EXPECT_EQ(first, manager.FindMarker("ProfilerTests.Later")); // the map keeps the first
    manager.UnregisterMarkerCreatedCallback(&CreatedLog::Record, &created);
}

// Counts the calls for each category. The category is used directly as the index, so it must be
// below kProfilerCategoryCount.
struct CategoryLog
{
    int calls[kProfilerCategoryCount] = {};
    static void Record(uint16_t category, void* userData) { ++static_cast<CategoryLog*>(userData)->calls[category]; }
};

TEST(ProfilerManager, RegisteringACategoryCallbackCallsEveryCallbackForEveryCategory)
{
    ProfilerManager manager(kMemProfiler);
    CategoryLog first, second;
    // Each registration runs the whole callback list over the categories. This one brings the
    // first log to 1 for each; the next brings it to 2 and the second log to 1.
    manager.RegisterCategoryCallback(&CategoryLog::Record, &first);
    manager.RegisterCategoryCallback(&CategoryLog::Record, &second);
    for (int i = 0; i < kProfilerCategoryCount; ++i)
    {
        EXPECT_EQ(2, first.calls[i]);
        EXPECT_EQ(1, second.calls[i]);
    }
    manager.UnregisterCategoryCallback(&CategoryLog::Record, &first);
    CategoryLog third;
    // The first log is off the list by now and stays at 2, while this round takes the second from
    // 1 to 2 and the third to 1.
    manager.RegisterCategoryCallback(&CategoryLog::Record, &third);
    EXPECT_EQ(2, first.calls[0]); // unregistered
    EXPECT_EQ(2, second.calls[0]);
    EXPECT_EQ(1, third.calls[30]);
}

TEST(ProfilerManager, FrameCallbacksRegisterAndUnregister)
{
    ProfilerManager manager(kMemProfiler);
    int calls = 0;
    // The same function and user data are passed to register and to unregister, which is how the
    // callback is found again. The second invocation then leaves the count at 1.
    auto frame = [](void* p) { ++*static_cast<int*>(p); };
    manager.RegisterFrameCallback(frame, &calls);
    manager.InvokeFrameCallbacks();
    manager.UnregisterFrameCallback(frame, &calls);
    manager.InvokeFrameCallbacks();
    EXPECT_EQ(1, calls);
}

TEST(Recorder, OpenSampleIsCutAtPublicationAndDisablingClearsRunningValues)
{
    ProfilerManager manager(kMemProfiler);
    Recorder* recorder = manager.CreateRecorder(&s_StaticMarker);
    ASSERT_NE(nullptr, recorder);
    s_StaticMarker.Begin(); // disabled: not counted
    s_StaticMarker.End();
    EXPECT_EQ(0u, ProfilerManager::GetRecorderState(recorder).runningCount);

    manager.SetRecorderEnabled(recorder, true);
    s_StaticMarker.End(); // an end without a begin changes nothing
    RecorderState state = ProfilerManager::GetRecorderState(recorder);
    EXPECT_EQ(0u, state.depth);
    EXPECT_EQ(0, state.runningTime);

    // Begin reads the clock between these two readings, which bounds the published time. With
    // before at 100, after at 104 and the cut at 130, it must lie from 26 to 30.
    const uint64_t before = GetHighPrecisionTicks();
    s_StaticMarker.Begin();
    const uint64_t after = GetHighPrecisionTicks();
    // Publication cuts the open sample at a time the clock has reached, so the sample's end
    // below lies after the cut and the part after it belongs to the next period.
    const uint64_t cut = GetHighPrecisionTicks();
    ProfilerManager::PublishRecorder(recorder, cut);
    int64_t time;
    uint64_t count;
    ProfilerManager::GetRecorderPublished(recorder, time, count);
    EXPECT_EQ(1u, count);
    EXPECT_GE(time, static_cast<int64_t>(cut - after));
    EXPECT_LE(time, static_cast<int64_t>(cut - before));
    state = ProfilerManager::GetRecorderState(recorder);
    EXPECT_EQ(1u, state.depth);        // still open
    EXPECT_EQ(1u, state.runningCount); // and counted again in the next period
    // An open sample is carried as its negated start, and after publication that start is the cut:
    // a cut at 130 leaves a running time of -130 until the end is added.
    EXPECT_EQ(-static_cast<int64_t>(cut), state.runningTime);

    s_StaticMarker.End();
    // Disabling drops the running values, the sample just ended included, but keeps the published
    // ones, so the count of 1 from the cut remains.
    manager.SetRecorderEnabled(recorder, false);
    state = ProfilerManager::GetRecorderState(recorder);
    EXPECT_EQ(0u, state.depth);
    EXPECT_EQ(0, state.runningTime);
    EXPECT_EQ(0u, state.runningCount);
    EXPECT_EQ(1u, state.publishedCount);
    EXPECT_GE(state.publishedTime, 0);
    manager.ReleaseRecorder(recorder);
}

TEST(Recorder, ReleaseDropsOneReferenceAndTheLastUnchainsIt)
{
    ProfilerManager manager(kMemProfiler);
    Recorder* recorder = manager.CreateRecorder(&s_StaticMarker);
    // Creation gave one reference and this adds a second, so the first release below leaves the
    // recorder enabled and on the chain.
    manager.RetainRecorder(recorder);
    manager.SetRecorderEnabled(recorder, true);
    manager.ReleaseRecorder(recorder);
    RecorderState state = ProfilerManager::GetRecorderState(recorder);
    EXPECT_EQ(1u, state.referenceCount);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(s_StaticMarker.HasCallbacks());
    manager.ReleaseRecorder(recorder);
    EXPECT_FALSE(s_StaticMarker.HasCallbacks());
    EXPECT_FALSE(ProfilerManager::GetRecorderState(recorder).enabled); // kept until the manager goes
}

TEST(Recorder, ThreadFilterCountsOnlyThatThread)
{
    ProfilerManager manager(kMemProfiler);
    Recorder* recorder = manager.CreateRecorder(&s_StaticMarker);
    manager.SetRecorderEnabled(recorder, true);
    // Only this thread passes the filter, so the sample of the other thread is ignored and the
    // scope after the join gives the count of 1.
    manager.SetRecorderThreadFilter(recorder, Thread::CurrentThreadID());
    std::thread other([] { ProfilerMarkerScope scope(s_StaticMarker); });
    other.join();
    {
        ProfilerMarkerScope scope(s_StaticMarker);
    }
    EXPECT_EQ(1u, ProfilerManager::GetRecorderState(recorder).runningCount);
    manager.ReleaseRecorder(recorder);
}

TEST(ProfilerManager, DestroyingTheManagerTakesLiveRecordersOffTheirMarkers)
{
    {
        ProfilerManager manager(kMemProfiler);
        // Not released in this block, so it falls to the manager's destructor to take the recorder
        // off the marker.
        Recorder* recorder = manager.CreateRecorder(&s_StaticMarker);
        manager.SetRecorderEnabled(recorder, true);
        EXPECT_TRUE(s_StaticMarker.HasCallbacks());
    }
    // The static marker outlives the manager; its chain must not lead into freed memory.
    EXPECT_FALSE(s_StaticMarker.HasCallbacks());
    // Emits once more with the manager gone; a record left on the chain would be called here.
    ProfilerMarkerScope scope(s_StaticMarker);
}

// Eight threads emit while recorders come and go on the same marker.
TEST(ProfilerMarkerStress, EmittersAndListenersConcurrently)
{
    ProfilerManager manager(kMemProfiler);
    std::atomic<bool> stop{false};
    std::vector<std::thread> emitters;
    for (int t = 0; t < 8; ++t)
        emitters.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    ProfilerMarkerScope scope(s_StaticMarker);
                }
            });
    // Each round chains a recorder, publishes it, perhaps in the middle of a sample, and releases
    // it, so emitters may be walking the chain while it changes.
    for (int i = 0; i < 50; ++i)
    {
        Recorder* recorder = manager.CreateRecorder(&s_StaticMarker);
        manager.SetRecorderEnabled(recorder, true);
        std::this_thread::yield();
        ProfilerManager::PublishRecorder(recorder, GetHighPrecisionTicks());
        manager.ReleaseRecorder(recorder);
    }
    stop = true;
    // The threads capture locals by reference and must end before those go. Destroying a
    // std::thread that is still joinable would also terminate the process.
    for (std::thread& t : emitters)
        t.join();
    EXPECT_FALSE(s_StaticMarker.HasCallbacks());
}
} // namespace
