/*
 * Tests that a filled hook slot runs, an empty one is skipped and an out-of-range hook is refused.
 * The slot table is shared by the whole process, so the fixture saves and restores the one slot
 * used.
 */
#include <gtest/gtest.h>
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int s_Calls = 0;
void CountCall()
{
    ++s_Calls;
}

// Keeps whatever a module installed in the slot and puts it back afterwards.
class OptionalModuleHooksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetOptionalModuleHook(kHookProcessMovedRectTransforms);
        s_Calls = 0;
    }
    void TearDown() override { SetOptionalModuleHook(kHookProcessMovedRectTransforms, m_Saved); }

    OptionalModuleHookFunction m_Saved = nullptr;
};
} // namespace

TEST_F(OptionalModuleHooksTest, FilledSlotRunsEmptySlotIsSkipped)
{
    SetOptionalModuleHook(kHookProcessMovedRectTransforms, &CountCall);
    EXPECT_EQ(&CountCall, GetOptionalModuleHook(kHookProcessMovedRectTransforms));
    EXPECT_TRUE(CallOptionalModuleHook(kHookProcessMovedRectTransforms));
    EXPECT_EQ(1, s_Calls);

    SetOptionalModuleHook(kHookProcessMovedRectTransforms, nullptr);
    EXPECT_FALSE(CallOptionalModuleHook(kHookProcessMovedRectTransforms));
    // Still 1 from the earlier call: the cleared slot ran nothing.
    EXPECT_EQ(1, s_Calls);
}

TEST_F(OptionalModuleHooksTest, HooksOutOfRangeAreRefused)
{
    // The count is the first value past the last hook; together with -1 below it covers both ends
    // of the range.
    const OptionalModuleHook outside = static_cast<OptionalModuleHook>(kOptionalModuleHookCount);
    LogCapture capture;
    SetOptionalModuleHook(outside, &CountCall);
    EXPECT_TRUE(capture.Contains("does not exist"));
    EXPECT_EQ(nullptr, GetOptionalModuleHook(outside));
    EXPECT_EQ(nullptr, GetOptionalModuleHook(static_cast<OptionalModuleHook>(-1)));
    EXPECT_FALSE(CallOptionalModuleHook(outside));
    // Neither the refused set nor the call may have reached CountCall.
    EXPECT_EQ(0, s_Calls);
}
