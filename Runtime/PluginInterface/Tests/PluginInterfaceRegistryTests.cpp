// The interface registry handed to native plug-ins and the graphics interface filed in it.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <vector>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/PluginInterface/GraphicsPluginInterface.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"

namespace
{
// Only the addresses count: two distinct objects show which registration a lookup returned.
int s_InterfaceA = 1;
int s_InterfaceB = 2;

TEST(PluginInterfaceRegistry, AnUnregisteredGuidFindsNothing)
{
    // The table is shared and nothing here removes entries, so this test needs GUIDs that no other
    // test files.
    PluginInterfaceTable* table = GetPluginInterfaceRegistry();
    EXPECT_EQ(nullptr, table->FindInterfaceByHalves(0x1234, 0x5678));
    const PluginInterfaceGUID guid{0x1234, 0x5679};
    EXPECT_EQ(nullptr, table->FindInterface(&guid));
    EXPECT_EQ(nullptr, table->FindInterface(nullptr));
}

TEST(PluginInterfaceRegistry, TheFirstRegistrationOfAGuidStays)
{
    PluginInterfaceTable* table = GetPluginInterfaceRegistry();
    table->AddInterfaceByHalves(0xA1, 0xB1, &s_InterfaceA);
    table->AddInterfaceByHalves(0xA1, 0xB1, &s_InterfaceB);
    EXPECT_EQ(&s_InterfaceA, table->FindInterfaceByHalves(0xA1, 0xB1));
}

TEST(PluginInterfaceRegistry, PointerAndSplitFormsAddressTheSameEntries)
{
    PluginInterfaceTable* table = GetPluginInterfaceRegistry();
    const PluginInterfaceGUID viaPointer{0xFFFFFFFF00000000ULL, 0x2};
    table->AddInterface(&viaPointer, &s_InterfaceA);
    EXPECT_EQ(&s_InterfaceA, table->FindInterfaceByHalves(0xFFFFFFFF00000000ULL, 0x2));
    // Halves that differ only in one half, or swapped, are other GUIDs; the top bit orders unsigned.
    EXPECT_EQ(nullptr, table->FindInterfaceByHalves(0x2, 0xFFFFFFFF00000000ULL));
    EXPECT_EQ(nullptr, table->FindInterfaceByHalves(0xFFFFFFFF00000000ULL, 0x3));

    table->AddInterfaceByHalves(0x8000000000000000ULL, 0x1, &s_InterfaceB);
    const PluginInterfaceGUID viaHalves{0x8000000000000000ULL, 0x1};
    EXPECT_EQ(&s_InterfaceB, table->FindInterface(&viaHalves));
}

TEST(PluginInterfaceRegistry, GuidsOrderByHighThenLowUnsigned)
{
    // The high halves decide: 1 is below 0x8000000000000000 although small has the largest
    // possible low half. A signed comparison would see large's high half as negative and reverse
    // the result.
    const PluginInterfaceGUID small{1, 0xFFFFFFFFFFFFFFFFULL};
    const PluginInterfaceGUID large{0x8000000000000000ULL, 0};
    EXPECT_TRUE(small < large);
    EXPECT_FALSE(large < small);
    EXPECT_TRUE((PluginInterfaceGUID{5, 1}) < (PluginInterfaceGUID{5, 0x8000000000000000ULL}));
    // The order is strict: a GUID is not less than itself, which sorted lookups rely on to
    // recognise equal keys.
    EXPECT_FALSE((PluginInterfaceGUID{5, 1}) < (PluginInterfaceGUID{5, 1}));
}

TEST(PluginInterfaceRegistry, TheGraphicsInterfaceIsFiledUnderItsGuid)
{
    void* found = GetPluginInterfaceRegistry()->FindInterfaceByHalves(0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL);
    EXPECT_EQ(static_cast<void*>(GetGraphicsPluginInterface()), found);
}

TEST(PluginEventIdAllocator, EachBlockReturnsItsLastId)
{
    // A new allocator starts at 12, so five IDs end at 12 + 5 - 1 = 16. A caller gets its block's
    // first ID as result - count + 1.
    PluginEventIdAllocator ids;
    EXPECT_EQ(16, ids.Allocate(5)); // 12..16
    EXPECT_EQ(19, ids.Allocate(3)); // 17..19
    EXPECT_EQ(19, ids.Allocate(0));
}

TEST(PluginEventIdAllocator, ANegativeCountIsRefusedAndTakesNothingBack)
{
    PluginEventIdAllocator ids;
    EXPECT_EQ(16, ids.Allocate(5));
    // Were -4 simply added, the last ID would drop to 12 and the next call would hand out 13 a
    // second time.
    EXPECT_EQ(16, ids.Allocate(-4));
    EXPECT_EQ(17, ids.Allocate(1)) << "IDs already handed out are never handed out again";
}

TEST(GraphicsPluginInterface, ConsecutiveAllocationsThroughTheTableDoNotOverlap)
{
    GraphicsPluginInterface* graphics = GetGraphicsPluginInterface();
    // The table's allocator keeps its state between tests, so the exact ID depends on what ran
    // before. Only the lower bound and the distance between two blocks can be checked.
    const int32_t first = graphics->AllocatePluginEventIds(5);
    EXPECT_GE(first, 16) << "IDs up to 11 belong to the engine";
    EXPECT_EQ(first + 3, graphics->AllocatePluginEventIds(3));
}

TEST(GraphicsPluginInterface, TheRendererIsTheNullDeviceUntilADeviceAnnouncesItself)
{
    GraphicsPluginInterface* graphics = GetGraphicsPluginInterface();
    // The default of 4 shows only while no device has announced itself, and an earlier test may
    // already have sent an event.
    if (GetLastPluginDeviceType() == 0)
    {
        EXPECT_EQ(4, graphics->QueryRendererId());
    }
    SendGfxDeviceEventToPlugins(nullptr, 16, 0);
    EXPECT_EQ(16, graphics->QueryRendererId());
    SendGfxDeviceEventToPlugins(nullptr, 16, 1);
    EXPECT_EQ(16, graphics->QueryRendererId()) << "only the initialise event sets the renderer";
    // Puts the renderer back to 4, because the announced type outlives this test.
    SendGfxDeviceEventToPlugins(nullptr, 4, 0);
}

// Device event callbacks get no user data, so what they record has to live at namespace scope.
std::vector<int32_t> s_Events;
void RecordEvent(int32_t eventType)
{
    s_Events.push_back(eventType);
}

TEST(GraphicsPluginInterface, DeviceEventCallbacksHearInitialiseAndShutdownUntilRemoved)
{
    GraphicsPluginInterface* graphics = GetGraphicsPluginInterface();
    s_Events.clear();
    graphics->AddDeviceEventCallback(&RecordEvent);
    SendGfxDeviceEventToPlugins(nullptr, 4, 0);
    SendGfxDeviceEventToPlugins(nullptr, 4, 1);
    graphics->RemoveDeviceEventCallback(&RecordEvent);
    // Sent after the removal: a callback still registered would make the list {0, 1, 0}.
    SendGfxDeviceEventToPlugins(nullptr, 4, 0);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), s_Events);
}

void Ignore(int32_t)
{
}

// Sends console output to stderr, the stream a death test matches its pattern against.
int PrintToStderr(int, const char* format, va_list args)
{
    return std::vfprintf(stderr, format, args);
}

TEST(GraphicsPluginInterfaceDeathTest, The129thDeviceEventCallbackIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop fills up from whatever count it finds, and it ends only because each repeated
    // Ignore takes a place of its own. Printing the count first lets the pattern prove that the
    // fatal call was the one made with 128 already registered.
    EXPECT_EXIT(
        {
            SetConsolePrintHook(PrintToStderr);
            GraphicsPluginInterface* graphics = GetGraphicsPluginInterface();
            while (GetGfxDeviceEventCallbacks().GetCount() < kMaxCallback)
                graphics->AddDeviceEventCallback(&Ignore);
            std::fprintf(stderr, "full at %u\n", GetGfxDeviceEventCallbacks().GetCount());
            graphics->AddDeviceEventCallback(&Ignore);
        },
        testing::KilledBySignal(SIGTRAP), "full at 128\n.*Callback registration failed\\. Increase kMaxCallback\\.");
}
} // namespace
