// The player's drawing and presenting of frames: when each present happens in the two present
// modes, frames with rendering skipped, and the hooks around the render-only frame.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/PlayerRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// The recorders below append here in the order they are called, so a test can compare a whole
// sequence at once. SetUp empties the log, and a test that draws twice empties it again between
// the two frames.
std::vector<std::string> s_Calls;

void RecordDisplay(int display)
{
    s_Calls.push_back("display " + std::to_string(display));
}
void RecordSplashArea(int display)
{
    s_Calls.push_back("splash area " + std::to_string(display));
}
void RecordPresentBracket(int phase)
{
    s_Calls.push_back("present bracket " + std::to_string(phase));
}

// Each test runs on a fresh null device, whose counters stand in for a screen: tests read how many
// frames, presents and statistics resets it has counted.
class PlayerRenderingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        ResetPlayerHooks();
        // A fatal failure here ends SetUp and gtest skips the test body, so no test runs with
        // m_Device still null. TearDown runs all the same.
        ASSERT_TRUE(CreateNullGfxDevice());
        // The cast is unchecked and holds only because the device created on the line before is
        // the null one.
        m_Device = static_cast<NullGfxDevice*>(&GetRealGfxDevice());
        InstallPlayerRenderingSystems();
    }
    // Puts back the process-wide state the tests change. The loop's functions go before the device
    // they draw with, and batch mode is switched off because the skipped-frame test ends its last
    // pass with it on.
    void TearDown() override
    {
        ClearPlayerLoopSystemFunctions();
        DestroyGfxDevice();
        ResetPlayerHooks();
        SetIsBatchmode(false);
    }
    // Looks a system up by its path in the player loop and calls the function installed for it. A
    // failed ASSERT leaves only this helper: the failure is recorded and the calling test goes on.
    static void Run(const char* system)
    {
        const int slot = FindPlayerLoopSystemSlot(system);
        // The slot is checked before the cast to size_t, where a negative "not found" would turn
        // into a huge index.
        ASSERT_GE(slot, 0) << system;
        PlayerLoopNativeFunction function = GetPlayerLoopSystemFunction(static_cast<size_t>(slot));
        ASSERT_NE(function, nullptr) << system;
        function();
    }
    // The rendering systems of one frame, in the loop's order; the presents made at the start of
    // the frame and after drawing.
    struct FramePresents
    {
        uint64_t atStart;
        uint64_t afterDrawing;
    };
    // Splits the device's running present count into two differences. If the count is 4 on entry,
    // 5 after PresentBeforeUpdate and 5 at the end, the result is {1, 0}.
    FramePresents RunFrame()
    {
        const uint64_t before = m_Device->GetPresentCount();
        Run("EarlyUpdate/PresentBeforeUpdate");
        const uint64_t started = m_Device->GetPresentCount();
        Run("PostLateUpdate/FinishFrameRendering");
        Run("PostLateUpdate/PlayerSendFrameComplete");
        Run("PostLateUpdate/PresentAfterDraw");
        return {started - before, m_Device->GetPresentCount() - started};
    }
    NullGfxDevice* m_Device = nullptr;
};

TEST_F(PlayerRenderingTest, EachPresentModePresentsWhereItShould)
{
    struct Case
    {
        int mode;
        // One entry for each frame run in this mode; the length of this list also sets how many
        // frames are run.
        std::vector<uint64_t> atStart;
        std::vector<uint64_t> afterDrawing;
    };
    // Mode 0 traced: frame 0 presents twice, once for the start-up frame and once after drawing.
    // Frame 1 then finds nothing waiting and presents nothing. Frames 2 and 3 each present at
    // their start what the frame before them drew.
    const Case cases[] = {
        // Right after drawing, every frame.
        {1, {0, 0, 0, 0}, {1, 1, 1, 1}},
        // Deferred: the first frame presents right after drawing (the start-up frame still
        // counts as drawn); every later one at the start of the next frame.
        {0, {1, 0, 1, 1}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "present mode " << c.mode);
        // The deferred case counts on the start-up state for its first present, so it must not
        // inherit the state left by the four frames of the case before.
        ResetPlayerHooks();
        m_Device->SetPresentMode(c.mode);
        std::vector<uint64_t> atStart, afterDrawing;
        for (size_t frame = 0; frame < c.atStart.size(); ++frame)
        {
            const FramePresents presents = RunFrame();
            atStart.push_back(presents.atStart);
            afterDrawing.push_back(presents.afterDrawing);
        }
        EXPECT_EQ(atStart, c.atStart);
        EXPECT_EQ(afterDrawing, c.afterDrawing);
        // In mode 0 the last picture is still waiting for its present here, so this also shows
        // that a frame is ended without being presented.
        EXPECT_FALSE(m_Device->IsInsideFrame()) << "every frame was ended";
    }
}

TEST_F(PlayerRenderingTest, FramesWithRenderingSkippedOrInBatchModeDrawAndPresentNothing)
{
    for (bool batch : {false, true})
    {
        SCOPED_TRACE(batch ? "batch mode" : "rendering skipped");
        ResetPlayerHooks();
        SetIsBatchmode(batch);
        // Exactly one reason to skip holds in each pass: rendering is disabled outside batch mode
        // in the first, and enabled in batch mode in the second.
        GetPlayerFrameFlags().renderingEnabled = batch;
        // The frame count is compared as well as the presents, because a frame could be begun and
        // drawn without being presented.
        const uint64_t frames = m_Device->GetFrameCount();
        const FramePresents presents = RunFrame();
        EXPECT_EQ(presents.atStart + presents.afterDrawing, 0u);
        EXPECT_EQ(m_Device->GetFrameCount(), frames) << "no frame was begun";
    }
}

TEST_F(PlayerRenderingTest, TheRenderOnlyFrameDrawsTheMainDisplayAndPresentsInsideTheBracket)
{
    PlayerHooks& hooks = GetPlayerHooks();
    hooks.perDisplayRender = &RecordDisplay;
    hooks.splashArea = &RecordSplashArea;
    hooks.presentBracket = &RecordPresentBracket;

    // With false the call draws but leaves the frame open and marked as rendered, for a later
    // present to finish.
    PlayerRenderOnlyFrame(false);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"display 0", "splash area 0"}));
    EXPECT_TRUE(m_Device->IsInsideFrame()) << "the loop's present ends the frame";
    EXPECT_EQ(m_Device->GetPresentCount(), 0u);
    EXPECT_TRUE(GetPlayerFrameFlags().frameRendered);

    s_Calls.clear();
    // The second call finds the frame still open. The two calls together give one present, with
    // the bracket entered as phase 1 before it and left as phase 0 after it.
    PlayerRenderOnlyFrame(true);
    EXPECT_EQ(s_Calls,
              (std::vector<std::string>{"display 0", "splash area 0", "present bracket 1", "present bracket 0"}))
        << "the open frame is drawn on, then presented";
    EXPECT_EQ(m_Device->GetPresentCount(), 1u);
    EXPECT_FALSE(m_Device->IsInsideFrame());
    EXPECT_FALSE(GetPlayerFrameFlags().frameRendered);
}

TEST_F(PlayerRenderingTest, OfSeveralDisplaysOnlyTheMainOneIsDrawn)
{
    EXPECT_TRUE(TevraIsDisplayActive(0));
    // Display 0 is the only active one; its neighbours, higher indices and a negative index are
    // all answered with false.
    for (int index : {1, 2, 7, 8, -1})
        EXPECT_FALSE(TevraIsDisplayActive(index)) << index;

    ScreenShellHooks shell;
    shell.displayCount = [] { return 3u; };
    SetScreenShellHooks(shell);
    // The splash hook stays unset in this test, so the log can hold display entries only.
    PlayerHooks& hooks = GetPlayerHooks();
    hooks.perDisplayRender = &RecordDisplay;
    PlayerRenderOnlyFrame(true);
    // TearDown does not touch the shell hooks, so the default set goes back as soon as the call
    // returns and before the result is checked.
    SetScreenShellHooks(ScreenShellHooks());
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"display 0"}));

    // A shell without displays draws none, and still presents the frame.
    s_Calls.clear();
    shell.displayCount = [] { return 0u; };
    SetScreenShellHooks(shell);
    // The call above has already presented once, so the check below is on the difference.
    const uint64_t presents = m_Device->GetPresentCount();
    PlayerRenderOnlyFrame(true);
    SetScreenShellHooks(ScreenShellHooks());
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(m_Device->GetPresentCount(), presents + 1);
}

TEST_F(PlayerRenderingTest, FrameStatisticsAreResetAfterThePresentOfEachMode)
{
    struct Case
    {
        int mode;
        // Names the system expected to do the reset in this mode. It is used in the failure
        // message; the check is on the total.
        const char* system;
    };
    const Case cases[] = {
        {0, "EarlyUpdate/ResetFrameStatsAfterPresent"},
        {1, "PostLateUpdate/ProfilerEndFrame"},
    };
    for (const Case& c : cases)
    {
        m_Device->SetPresentMode(c.mode);
        const uint64_t resets = m_Device->GetFrameStatsResetCount();
        // Both systems run in both modes and the count must rise by exactly one, so a reset made
        // by both or by neither fails.
        Run("EarlyUpdate/ResetFrameStatsAfterPresent");
        Run("PostLateUpdate/ProfilerEndFrame");
        EXPECT_EQ(m_Device->GetFrameStatsResetCount(), resets + 1) << "mode " << c.mode << ": by " << c.system;
    }
}
} // namespace
