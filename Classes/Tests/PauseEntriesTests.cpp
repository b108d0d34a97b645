// The shell's pause, focus and memory entries over the player: the pause message goes out once,
// either with the pause or with the next frame's platform events, and off the main thread the
// entries warn and carry on.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Classes/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "PlatformDependent/iPhonePlayer/Tests/PlayerTestEnvironment.h"

namespace
{
using Strings = std::vector<std::string>;

const char kWarning[] = "Warning: Calling TevraPause functions should be done on the main thread!";

int s_LowMemoryCalls = 0;
void OnLowMemory()
{
    ++s_LowMemoryCalls;
}

class PauseEntriesTest : public PlayerEngineTest
{
protected:
    void SetUp() override
    {
        PlayerEngineTest::SetUp();
        InstallBuildSettings();
        MakeListener("Listener");
    }
};

TEST_F(PauseEntriesTest, PauseWithoutPreparationBroadcastsAtOnce)
{
    TevraPause(true);
    EXPECT_EQ(PlayerGetState(), kPlayerPaused);
    TevraPause(false);
    EXPECT_EQ(PlayerGetState(), kPlayerRunning);
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"OnApplicationPause:1", "OnApplicationPause:0"}));
}

TEST_F(PauseEntriesTest, PreparedPauseAndResumeSendTheirMessageOnceWithTheNextFrame)
{
    // Resign active: the pause is marked, one last frame delivers it, then the player pauses.
    TevraPrepareToPause();
    EXPECT_TRUE(IsPausePending());
    EXPECT_TRUE(GetApplicationMessages().empty()) << "nothing before the frame";
    DeliverPlatformEvents();
    TevraPause(true);
    EXPECT_EQ(PlayerGetState(), kPlayerPaused);
    EXPECT_EQ(GetApplicationMessages(), Strings{"OnApplicationPause:1"}) << "the pause entry does not repeat it";

    // Become active: the resume is marked, the player resumes, the next frame delivers it.
    TevraPrepareToResume();
    EXPECT_TRUE(IsResumePending());
    TevraPause(false);
    EXPECT_EQ(PlayerGetState(), kPlayerRunning);
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"OnApplicationPause:1", "OnApplicationPause:0"}));

    // The flag covers one pause entry only: an unprepared pause broadcasts again.
    TevraPause(true);
    EXPECT_EQ(GetApplicationMessages().size(), 3u);
}

TEST_F(PauseEntriesTest, PreparationsThatDoNothing)
{
    TevraPrepareToResume();
    EXPECT_FALSE(IsResumePending()) << "not paused";
    TevraPause(true);
    TevraPrepareToPause();
    EXPECT_FALSE(IsPausePending()) << "already paused";
    EXPECT_EQ(GetApplicationMessages(), Strings{"OnApplicationPause:1"});
}

TEST_F(PauseEntriesTest, ResignAndActivateBetweenFramesStillEndWithScriptsRunning)
{
    // Going inactive and active again before a frame: the resume finds the pause pending and is
    // marked as well, so the next frame sends the pair instead of leaving scripts paused.
    TevraPrepareToPause();
    TevraPause(true);
    TevraPrepareToResume();
    EXPECT_TRUE(IsPausePending());
    EXPECT_TRUE(IsResumePending());
    TevraPause(false);
    EXPECT_TRUE(GetApplicationMessages().empty()) << "nothing before the frame";
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"OnApplicationPause:1", "OnApplicationPause:0"}));

    // Delivered: the next cycle starts clean.
    TevraPrepareToPause();
    DeliverPlatformEvents();
    TevraPause(true);
    EXPECT_EQ(GetApplicationMessages().size(), 3u);
}

TEST_F(PauseEntriesTest, ResignBeforeTheResumeWasDeliveredLeavesScriptsPaused)
{
    // Scripts heard the pause; the application became active and resigned again before any
    // frame. The resume they never heard is dropped and no second pause goes out.
    TevraPrepareToPause();
    DeliverPlatformEvents();
    TevraPause(true);
    TevraPrepareToResume();
    TevraPause(false);
    TevraPrepareToPause();
    EXPECT_FALSE(IsPausePending());
    EXPECT_FALSE(IsResumePending());
    TevraPause(true);
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), Strings{"OnApplicationPause:1"});
    EXPECT_EQ(PlayerGetState(), kPlayerPaused);

    // The next activation is told as usual.
    TevraPrepareToResume();
    TevraPause(false);
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"OnApplicationPause:1", "OnApplicationPause:0"}));
}

TEST_F(PauseEntriesTest, EntriesOffTheMainThreadWarnAndCarryOn)
{
    testing::internal::CaptureStdout();
    TevraPrepareToPause();
    const std::string onMain = testing::internal::GetCapturedStdout();
    EXPECT_EQ(onMain.find(kWarning), std::string::npos);
    DeliverPlatformEvents();

    testing::internal::CaptureStdout();
    std::thread(
        []
        {
            TevraPrepareToPause();
            TevraPause(true);
        })
        .join();
    const std::string offMain = testing::internal::GetCapturedStdout();
    EXPECT_EQ(offMain, std::string(kWarning) + kWarning) << "each entry warns, without a newline";
    EXPECT_EQ(PlayerGetState(), kPlayerPaused) << "and carries on";
    DeliverPlatformEvents();
    EXPECT_EQ(GetApplicationMessages(), (Strings{"OnApplicationPause:1", "OnApplicationPause:1"}))
        << "each prepared pause goes out once";
}

TEST_F(PauseEntriesTest, FocusAndLowMemoryReachThePlayer)
{
    TevraSetFocus(false);
    GetApplicationMessages().clear();
    TevraSetFocus(true);
    TevraSetFocus(true);
    EXPECT_EQ(GetApplicationMessages(), Strings{"OnApplicationFocus:1"});

    s_LowMemoryCalls = 0;
    GetPlayerLowMemoryCallbacks().Register(&OnLowMemory);
    TevraLowMemory();
    GetPlayerLowMemoryCallbacks().Unregister(&OnLowMemory);
    EXPECT_EQ(s_LowMemoryCalls, 1);
}
} // namespace
