// The frame sync point named by "gfx-jobs-sync", and the sync that happens there.
#include <gtest/gtest.h>
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// The second argument, 1 here, is the result for text that names no point. Matching ignores case
// but needs the whole name: an underscore, a trailing space, a missing letter, an empty string and
// null all fall back.
TEST(GfxFrameSyncPoint, ParsingTheOption)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"end-of-frame", 0},
        {"End-Of-Frame", 0},
        {"after-script-update", 1},
        {"after-script-late-update", 2},
        {"AFTER-SCRIPT-LATE-UPDATE", 2},
        {"wait-for-present", 3},
        {"end_of_frame", 1},
        {"end-of-frame ", 1},
        {"end-of-fram", 1},
        {"", 1},
        {nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ParseFrameSyncPoint(c.text, 1)) << (c.text != nullptr ? c.text : "(none)");
}

// Each test starts with its own null device. The boot option is global, so TearDown removes it
// again to keep it from reaching later tests.
class FrameSyncTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateNullGfxDevice()); }
    void TearDown() override
    {
        DestroyGfxDevice();
        BootConfig::GetBootConfigData().Set("gfx-jobs-sync", nullptr);
    }
    // The downcast holds because SetUp created a null device; it gives access to the call counts.
    NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetRealGfxDevice()); }
};

TEST_F(FrameSyncTest, TheBootOptionSetsTheDevicesPoint)
{
    struct Case
    {
        const char* value;
        int expected;
    };
    // The last case follows one that left the point at 0, so its 1 shows that an unknown name
    // selects the default and does not keep the earlier point.
    for (const Case& c : {Case{"wait-for-present", 3}, Case{"End-Of-Frame", 0}, Case{"end_of_frame", 1}})
    {
        BootConfig::GetBootConfigData().Set("gfx-jobs-sync", c.value);
        InitFrameSyncPoint(Device());
        EXPECT_EQ(c.expected, Device().GetFrameSyncPoint()) << c.value;
    }
}

TEST_F(FrameSyncTest, SyncsOnlyAtTheDevicesPointOrWhenForced)
{
    // The callback captures nothing, so it can reach the counter only because that is static. A
    // static outlives the test, hence the explicit reset for repeated runs.
    static int s_Callbacks = 0;
    s_Callbacks = 0;
    Device().RegisterDeviceCallback([](GfxDevice*, int) { ++s_Callbacks; });
    // The rest of the test is written for point 1, the one after script update.
    ASSERT_EQ(1, Device().GetFrameSyncPoint());
    Device().BeginFrame();

    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncEndOfFrame);
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncAfterScriptLateUpdate);
    EXPECT_EQ(0u, Device().CountCalls("SyncPendingJobFences")) << "not the device's point";
    EXPECT_EQ(0, s_Callbacks);

    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncAfterScriptUpdate);
    // Forcing syncs whatever the device's point is, so this call and the one before it make two
    // syncs.
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
    EXPECT_EQ(2u, Device().CountCalls("SyncPendingJobFences"));
    EXPECT_EQ(2u, Device().CountCalls("InvokeRegisteredDeviceCallbacks"));
    EXPECT_EQ(2u, Device().CountCalls("InsertCPUFence"));
    // A callback runs twice per sync, so two syncs give 4.
    EXPECT_EQ(4, s_Callbacks) << "both phases, each sync";
}

TEST_F(FrameSyncTest, PendingFencesAreWaitedForAndForgotten)
{
    JobFence done;
    Device().AddPendingJobFence(done);
    // The same fence is queued twice and counted twice; duplicates are not merged.
    Device().AddPendingJobFence(done);
    EXPECT_EQ(2u, Device().GetPendingJobFenceCount());
    GfxDeviceFrameSyncCleanup();
    EXPECT_EQ(0u, Device().GetPendingJobFenceCount());
}
} // namespace
