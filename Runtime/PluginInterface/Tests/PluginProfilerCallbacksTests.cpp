// Plug-ins' profiler callbacks: category and marker announcements, marker events with their
// deferred freeing, and the tables filed in the interface registry.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/PluginInterface/PluginProfilerCallbacks.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"

namespace
{
// These markers are shared by the tests, so a callback left chained on one would also hear the
// events of later tests.
ProfilerMarker s_MarkerA(kProfilerCategoryRender, "PluginProfilerTests.A");
ProfilerMarker s_MarkerB(kProfilerCategoryScripts, "PluginProfilerTests.B");

// Its address is the callbacks' user data. Separate instances tell apart registrations of the same
// function.
struct Seen
{
    std::vector<PluginProfilerCategoryDesc> categories;
    std::set<std::string> markers;
    std::vector<std::string> events;
};

void OnCategory(const PluginProfilerCategoryDesc* category, void* userData)
{
    // The description is copied, but its name remains a pointer to the announcer's string.
    static_cast<Seen*>(userData)->categories.push_back(*category);
}

void OnMarker(const ProfilerMarker* marker, void* userData)
{
    static_cast<Seen*>(userData)->markers.insert(marker->GetName());
}

void OnEvent(const ProfilerMarker* marker, uint32_t eventType, uint32_t, const void*, void* userData)
{
    // Event type 0 becomes "+" and any other "-", so a begin and end of marker A read as
    // "PluginProfilerTests.A+" and "PluginProfilerTests.A-".
    static_cast<Seen*>(userData)->events.push_back(std::string(marker->GetName()) + (eventType == 0 ? "+" : "-"));
}

size_t Count(const Seen& seen, const char* event)
{
    return size_t(std::count(seen.events.begin(), seen.events.end(), std::string(event)));
}

class PluginProfilerCallbacksTest : public testing::Test
{
protected:
    // Registrations fail without a profiler. A fatal failure here keeps the test body from running
    // at all.
    void SetUp() override { ASSERT_NE(nullptr, GetProfilerManager()); }
    PluginProfilerCallbacks callbacks{kMemProfiler};
    // One for each of the four slots, and a fifth for the registration that has to be refused.
    Seen seen[5];
};

TEST_F(PluginProfilerCallbacksTest, ACategoryCallbackHearsEveryExistingCategoryAtOnce)
{
    ASSERT_EQ(0, callbacks.AddCategoryCreatedCallback(&OnCategory, &seen[0]));
    // Fatal on a mismatch, because the loop below indexes the vector. Using the ID as the index
    // also requires the categories to be announced in ascending order from 0.
    ASSERT_EQ(size_t(kProfilerCategoryCount), seen[0].categories.size());
    for (uint16_t i = 0; i < kProfilerCategoryCount; ++i)
    {
        const PluginProfilerCategoryDesc& desc = seen[0].categories[i];
        EXPECT_EQ(i, desc.id);
        EXPECT_EQ(0, desc.flags);
        EXPECT_EQ(GetCategoryInfo(i).color, desc.color);
        EXPECT_STREQ(GetCategoryName(i), desc.name);
    }
    EXPECT_EQ(0, callbacks.RemoveCategoryCreatedCallback(&OnCategory, &seen[0]));
}

TEST_F(PluginProfilerCallbacksTest, AMarkerCallbackHearsTheExistingMarkers)
{
    ASSERT_EQ(0, callbacks.AddMarkerCreatedCallback(&OnMarker, &seen[0]));
    EXPECT_EQ(1u, seen[0].markers.count("PluginProfilerTests.A"));
    EXPECT_EQ(1u, seen[0].markers.count("PluginProfilerTests.B"));
    EXPECT_EQ(0, callbacks.RemoveMarkerCreatedCallback(&OnMarker, &seen[0]));
}

TEST_F(PluginProfilerCallbacksTest, AFifthCreationCallbackIsRefusedUntilASlotIsFreed)
{
    for (int i = 0; i < 4; ++i)
    {
        // Category and marker callbacks fill separate slot arrays, so four of each fit. The same
        // function may take several slots, since a slot is identified by function and user data
        // together.
        ASSERT_EQ(0, callbacks.AddCategoryCreatedCallback(&OnCategory, &seen[i]));
        ASSERT_EQ(0, callbacks.AddMarkerCreatedCallback(&OnMarker, &seen[i]));
    }
    EXPECT_EQ(-1, callbacks.AddCategoryCreatedCallback(&OnCategory, &seen[4]));
    EXPECT_EQ(-1, callbacks.AddMarkerCreatedCallback(&OnMarker, &seen[4]));

    // Freeing the first slot leaves the others' registrations working (their user data did not move).
    EXPECT_EQ(0, callbacks.RemoveMarkerCreatedCallback(&OnMarker, &seen[0]));
    // Takes the slot just freed. Adding also replays the existing markers, which is why seen[4] is
    // filled before any new marker appears.
    EXPECT_EQ(0, callbacks.AddMarkerCreatedCallback(&OnMarker, &seen[4]));
    EXPECT_FALSE(seen[4].markers.empty());
    // Drops what the registration replayed, so that the check below depends on the live
    // announcement.
    seen[3].markers.clear();
    // A marker appearing now (static storage: markers are never destroyed).
    alignas(ProfilerMarker) static unsigned char storage[sizeof(ProfilerMarker)];
    ProfilerMarker::Register(reinterpret_cast<ProfilerMarker*>(storage), kProfilerCategoryRender,
                             "PluginProfilerTests.Late", kProfilerMarkerFlagDefault);
    EXPECT_EQ(1u, seen[3].markers.count("PluginProfilerTests.Late"));

    // Still registered are category callbacks 0 to 3 and marker callbacks 1 to 4. As i runs 1, 2,
    // 3, 4, i % 4 gives 1, 2, 3, 0, so one loop removes both sets.
    for (int i = 1; i < 5; ++i)
    {
        EXPECT_EQ(0, callbacks.RemoveCategoryCreatedCallback(&OnCategory, &seen[i % 4]));
        EXPECT_EQ(0, callbacks.RemoveMarkerCreatedCallback(&OnMarker, &seen[i]));
    }
}

TEST_F(PluginProfilerCallbacksTest, RemovingAnUnknownCreationCallback)
{
    EXPECT_EQ(-1, callbacks.RemoveCategoryCreatedCallback(&OnCategory, &seen[0])) << "a category callback must exist";
    EXPECT_EQ(0, callbacks.RemoveMarkerCreatedCallback(&OnMarker, &seen[0])) << "a marker callback need not";
}

TEST_F(PluginProfilerCallbacksTest, MarkerEventsReachTheCallbackUntilItIsRemovedFromEveryMarker)
{
    ASSERT_EQ(0, callbacks.AddMarkerEventCallback(&s_MarkerA, &OnEvent, &seen[0]));
    ASSERT_EQ(0, callbacks.AddMarkerEventCallback(&s_MarkerB, &OnEvent, &seen[1]));
    // B runs nested inside A, yet each list may hold only its own marker's pair.
    s_MarkerA.Begin();
    s_MarkerB.Begin();
    s_MarkerB.End();
    s_MarkerA.End();
    EXPECT_EQ((std::vector<std::string>{"PluginProfilerTests.A+", "PluginProfilerTests.A-"}), seen[0].events);
    EXPECT_EQ((std::vector<std::string>{"PluginProfilerTests.B+", "PluginProfilerTests.B-"}), seen[1].events);

    // Null marker and null user data: every registration of the callback goes.
    EXPECT_EQ(0, callbacks.RemoveMarkerEventCallback(nullptr, &OnEvent, nullptr));
    // Unchaining takes effect at once; only the freeing of the record is deferred.
    EXPECT_FALSE(s_MarkerA.HasCallbacks());
    EXPECT_FALSE(s_MarkerB.HasCallbacks());
    EXPECT_EQ(-1, callbacks.RemoveMarkerEventCallback(nullptr, &OnEvent, nullptr)) << "nothing left to remove";
}

TEST_F(PluginProfilerCallbacksTest, RemovalMatchesMarkerAndUserData)
{
    // The first two fields are the removal's arguments, the last two the registrations expected to
    // remain out of 2 on A and 1 on B.
    struct Case
    {
        ProfilerMarker* marker;
        void* userData;
        size_t remainingA;
        size_t remainingB;
    };
    // Two registrations on A (seen 0 and 1), one on B (seen 0).
    const Case cases[] = {
        {&s_MarkerA, nullptr, 1, 1},   // a given marker takes its first match only
        {&s_MarkerA, &seen[1], 1, 1},  // only the registration with that user data
        {nullptr, &seen[0], 1, 0},     // every marker, that user data
        {&s_MarkerB, &seen[1], 2, 1},  // no match: refused, nothing removed
    };
    for (const Case& c : cases)
    {
        // Its destructor unchains the leftovers at the end of each pass, so every case starts from
        // the same three registrations.
        PluginProfilerCallbacks local(kMemProfiler);
        local.AddMarkerEventCallback(&s_MarkerA, &OnEvent, &seen[0]);
        local.AddMarkerEventCallback(&s_MarkerA, &OnEvent, &seen[1]);
        local.AddMarkerEventCallback(&s_MarkerB, &OnEvent, &seen[0]);
        // Fewer than three left means that a removal is expected: 1 + 1 = 2 expects 0, while 2 + 1
        // = 3 expects -1.
        const bool removes = c.remainingA + c.remainingB < 3;
        EXPECT_EQ(removes ? 0 : -1, local.RemoveMarkerEventCallback(c.marker, &OnEvent, c.userData));
        for (Seen& s : seen)
            s.events.clear();
        s_MarkerA.Begin();
        s_MarkerB.Begin();
        // Each registration left on A yields one begin event, so the events count the
        // registrations. Both lists are summed because either may hold the survivor.
        EXPECT_EQ(c.remainingA, Count(seen[0], "PluginProfilerTests.A+") + Count(seen[1], "PluginProfilerTests.A+"));
        EXPECT_EQ(c.remainingB, Count(seen[0], "PluginProfilerTests.B+"));
    }
    EXPECT_FALSE(s_MarkerA.HasCallbacks()) << "destruction unchains what is still registered";
    EXPECT_FALSE(s_MarkerB.HasCallbacks());
}

TEST_F(PluginProfilerCallbacksTest, AnUnregisteredRecordIsFreedAtTheEndOfTheFollowingFrame)
{
    // EndFrame is called by hand here, so the pending count can be followed over exactly two frame
    // ends: 1, 1, 0.
    ASSERT_EQ(0, callbacks.AddMarkerEventCallback(&s_MarkerA, &OnEvent, &seen[0]));
    ASSERT_EQ(0, callbacks.RemoveMarkerEventCallback(&s_MarkerA, &OnEvent, &seen[0]));
    EXPECT_EQ(1u, callbacks.GetPendingFreeCount());
    callbacks.EndFrame(); // end of the frame it was removed in: still held
    EXPECT_EQ(1u, callbacks.GetPendingFreeCount());
    callbacks.EndFrame(); // end of the following frame: freed
    EXPECT_EQ(0u, callbacks.GetPendingFreeCount());
}

TEST_F(PluginProfilerCallbacksTest, TheProfilersFrameCallbacksRunTheDeferredFreeing)
{
    ASSERT_EQ(0, callbacks.AddMarkerEventCallback(&s_MarkerA, &OnEvent, &seen[0]));
    ASSERT_EQ(0, callbacks.RemoveMarkerEventCallback(&s_MarkerA, &OnEvent, nullptr));
    // Nothing here calls EndFrame: the count reaches 0 only if the instance has registered its own
    // frame callback with the profiler. Two frames are needed, as the first only ends the one the
    // record was removed in.
    GetProfilerManager()->InvokeFrameCallbacks();
    GetProfilerManager()->InvokeFrameCallbacks();
    EXPECT_EQ(0u, callbacks.GetPendingFreeCount());
}

int s_Frames = 0;
void CountFrame(void*)
{
    ++s_Frames;
}

TEST(ProfilerCallbacksPluginInterface, BothTablesAreFiledAndForwardFrameCallbacks)
{
    PluginInterfaceTable* registry = GetPluginInterfaceRegistry();
    // The registry returns untyped pointers, so each cast has to name the type filed under that
    // GUID.
    auto* first = static_cast<ProfilerCallbacksPluginInterface*>(
        registry->FindInterfaceByHalves(0x572FDB38CE3C4B1FULL, 0xA6071A9A7C4F52D8ULL));
    auto* second = static_cast<ProfilerCallbacksPluginInterface2*>(
        registry->FindInterfaceByHalves(0x5DEB59E88F2D4571ULL, 0x81E8583069A5E33CULL));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The second table begins with the first one's entries, and they have to be the same
    // functions.
    EXPECT_EQ(first->AddFrameCallback, second->AddFrameCallback);

    s_Frames = 0;
    ASSERT_EQ(0, first->AddFrameCallback(&CountFrame, nullptr));
    GetProfilerManager()->InvokeFrameCallbacks();
    ASSERT_EQ(0, first->RemoveFrameCallback(&CountFrame, nullptr));
    GetProfilerManager()->InvokeFrameCallbacks();
    // One frame ran while registered and one after the removal; a count of 2 would mean that the
    // removal had no effect.
    EXPECT_EQ(1, s_Frames);
    EXPECT_EQ(0, second->Reserved1());
    EXPECT_EQ(0, second->Reserved2());
}

TEST(ProfilerCallbacksPluginInterface, WithoutAProfilerEveryProfilerOperationFails)
{
    ProfilerCallbacksPluginInterface2* table = GetProfilerCallbacksPluginInterface2();
    Seen seen;
    // This takes the profiler from the whole process, so it has to be created again before the
    // test ends.
    ProfilerManager::Destroy();
    ASSERT_EQ(nullptr, GetProfilerManager());
    // The results are only stored here and checked after Create, so the profiler is back before a
    // wrong one is reported. The two thread entries are left out because they do not depend on the
    // profiler.
    const int32_t results[] = {
        table->AddCategoryCreatedCallback(&OnCategory, &seen),
        table->RemoveCategoryCreatedCallback(&OnCategory, &seen),
        table->AddMarkerCreatedCallback(&OnMarker, &seen),
        table->RemoveMarkerCreatedCallback(&OnMarker, &seen),
        table->AddMarkerEventCallback(&s_MarkerA, &OnEvent, &seen),
        table->RemoveMarkerEventCallback(&s_MarkerA, &OnEvent, &seen),
        table->AddFrameCallback(&CountFrame, nullptr),
        table->RemoveFrameCallback(&CountFrame, nullptr),
    };
    const int32_t reserved[] = {table->Reserved1(), table->Reserved2()};
    ProfilerManager::Create();
    // The array follows the table's order, so i + 1 is the failing entry's position counted from
    // 1.
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(-1, results[i]) << "entry " << i + 1;
    EXPECT_EQ(0, reserved[0]);
    EXPECT_EQ(0, reserved[1]);
    // A refused add must leave nothing chained, since the marker outlives the destroyed profiler.
    EXPECT_FALSE(s_MarkerA.HasCallbacks());
}
} // namespace
