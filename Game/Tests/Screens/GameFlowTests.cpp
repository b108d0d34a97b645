// The scene flow's stored values and pausing: sound on until switched off (kept over a restart),
// boot flags true only when stored above 0, the saved value, and pausing by time scale.
#include <gtest/gtest.h>
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Game/Units/Common/GameImage.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using Game::GameFlow;

// Joins the stored-progress fixture with a running audio side, because the sound switch is checked
// both as a stored value and at the audio manager's listener volume.
class GameFlowTest : public StoredProgressTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, TevraEngine::kAudioModuleImageName};
    }
    void SetUp() override
    {
        // The base fixture comes up first, then the audio bindings and the sounds, so all are in
        // place before a test body calls SetSoundOn.
        StoredProgressTest::SetUp();
        RegisterAudioBindings();
        StartSounds();
    }
};

TEST_F(GameFlowTest, SoundIsOnUntilSwitchedOffAndStaysSoOverARestart)
{
    EXPECT_TRUE(GameFlow::IsSoundOn());
    GameFlow::SetSoundOn(false);
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 0.0f);
    // After the restart, the false read comes from what SetSoundOn(false) stored.
    RestartStore();
    EXPECT_FALSE(GameFlow::IsSoundOn());
    GameFlow::SetSoundOn(true);
    EXPECT_TRUE(GameFlow::IsSoundOn());
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 1.0f);
}

TEST_F(GameFlowTest, BootFlagsAreTrueOnlyWhenStoredAboveNothing)
{
    EXPECT_FALSE(GameFlow::IsBootFlagA());
    EXPECT_FALSE(GameFlow::IsBootFlagB());
    GameFlow::SetBootFlagA(true);
    EXPECT_TRUE(GameFlow::IsBootFlagA());
    // Flag B is read again to show that the two flags do not share one stored entry.
    EXPECT_FALSE(GameFlow::IsBootFlagB());
    GameFlow::SetBootFlagA(false);
    EXPECT_FALSE(GameFlow::IsBootFlagA());
    EXPECT_EQ(GameFlow::GetSavedValue(), 0.0f);
    GameFlow::SetSavedValue(2.5f);
    EXPECT_EQ(GameFlow::GetSavedValue(), 2.5f);
}

TEST_F(GameFlowTest, PausingStopsGameTimeAndResumingRunsAtNormalSpeed)
{
    // Starting from 0.5 tells two outcomes apart: resuming gives 1.0, so the scale from before the
    // pause is not brought back.
    ASSERT_TRUE(Time().SetTimeScale(0.5f));
    GameFlow::SetPaused(true);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    GameFlow::SetPaused(false);
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}
} // namespace
