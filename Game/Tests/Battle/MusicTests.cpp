// Music and interface sounds: tracks in order with a real-time gap that runs while the game is
// paused, fades in on game time and out on real time, and clips played for listed buttons.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Game/Battle/Common/ButtonSoundPlayer.h"
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Match/MusicFader.h"
#include "Game/Battle/Match/MusicPlayer.h"
#include "Game/Battle/Match/ObjectiveMatch.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"

namespace
{
namespace te = TevraEngine;

class MusicTest : public InterfaceTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, te::kAudioModuleImageName};
    }
    void SetUp() override
    {
        InterfaceTest::SetUp();
        RegisterAudioBindings();
        StartSounds();
    }
    te::AudioClip* MakeClip(float seconds, int16_t level = 0)
    {
        return Wrap<te::AudioClip>(StartSounds().MakeClip(seconds, level));
    }
    ::AudioSource& MakeSource()
    {
        return *static_cast<::AudioSource*>(AddComponent(*MakeGameObject("Speaker"), "AudioSource"));
    }
    Game::MusicPlayer* MakePlayer(::AudioSource& source, std::vector<te::AudioClip*> clips, float gap)
    {
        ::GameObject* gameObject = MakeGameObject("Music");
        auto* player = AddGame<Game::MusicPlayer>(*gameObject, "MusicPlayer");
        player->audioSource = Wrap<te::AudioSource>(&source);
        player->tracks = osk::NewArray(te::AudioClip::GetClass(), static_cast<int64_t>(clips.size()));
        for (size_t i = 0; i < clips.size(); ++i)
            osk::ArrayElements<te::AudioClip*>(player->tracks)[i] = clips[i];
        player->gap = gap;
        return player;
    }
};

TEST_F(MusicTest, TracksPlayInOrderAndStartAgainAfterTheLast)
{
    ::AudioSource& source = MakeSource();
    std::vector<te::AudioClip*> clips{MakeClip(60.0f), MakeClip(60.0f), MakeClip(60.0f)};
    Game::MusicPlayer* player = MakePlayer(source, clips, 5.0f);
    RunFrame(); // start plays the first track
    EXPECT_EQ(Wrap<te::AudioClip>(source.GetClip()), clips[0]);
    EXPECT_TRUE(source.IsPlaying());
    for (int expected : {1, 2, 0})
    {
        player->PlayNext();
        EXPECT_EQ(Wrap<te::AudioClip>(source.GetClip()), clips[expected]);
    }
    EXPECT_EQ(player->playCount, 4);
    EXPECT_EQ(Game::MusicPlayer::FindAny(), player);
}

// Each rule set moves the music on to the next track when its match starts.
TEST_F(MusicTest, AMatchStartPlaysTheNextTrack)
{
    ::AudioSource& source = MakeSource();
    std::vector<te::AudioClip*> clips{MakeClip(60.0f), MakeClip(60.0f), MakeClip(60.0f)};
    Game::MusicPlayer* player = MakePlayer(source, clips, 5.0f);
    auto* side = AddGame<Game::TeamInfo>(*MakeGameObject("Side"), "TeamInfo");
    // A structure, so that the elimination match goes on past its first frame.
    auto* structure = AddTestScript<gametests::Unit>(*MakeGameObject("Structure"), "Unit");
    structure->kind = 1;
    side->AddUnit(structure);
    RunFrame();
    ASSERT_EQ(Wrap<te::AudioClip>(source.GetClip()), clips[0]);
    auto* elimination = AddGame<Game::EliminationMatch>(*MakeGameObject("Battle Rules"), "EliminationMatch");
    elimination->playerSide = side;
    RunFrame();
    ASSERT_TRUE(elimination->IsRunning());
    EXPECT_EQ(Wrap<te::AudioClip>(source.GetClip()), clips[1]);
    auto* objective = AddGame<Game::ObjectiveMatch>(*MakeGameObject("Objective Rules"), "ObjectiveMatch");
    objective->playerSide = side;
    RunFrame();
    ASSERT_TRUE(objective->IsRunning());
    EXPECT_EQ(Wrap<te::AudioClip>(source.GetClip()), clips[2]);
    EXPECT_EQ(player->playCount, 3);
}

TEST_F(MusicTest, AnEmptyTrackListPlaysNothing)
{
    ::AudioSource& source = MakeSource();
    Game::MusicPlayer* player = MakePlayer(source, {}, 5.0f);
    RunFrames(3);
    player->PlayNext();
    Game::MusicPlayer::PlayNextIfPresent();
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->playCount, 0);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(MusicTest, TheGapAfterATrackRunsOnRealTimeWhileTheGameIsPaused)
{
    Time().SetTimeScale(0.0f);
    ::AudioSource& source = MakeSource();
    // A 0.1 s track, then more than 0.2 s of silence, at 0.02 s of real time a frame; the second
    // track is longer so that it is still heard when the test looks.
    Game::MusicPlayer* player = MakePlayer(source, {MakeClip(0.1f), MakeClip(0.5f)}, 0.2f);
    RunFrames(12);
    EXPECT_EQ(player->playCount, 1);
    EXPECT_FALSE(source.IsPlaying());
    RunFrames(8);
    EXPECT_EQ(player->playCount, 2);
    EXPECT_TRUE(source.IsPlaying());
    player->Stop();
    RunFrames(40);
    EXPECT_EQ(player->playCount, 2);
}

// In the mix: the first track is heard, then gap seconds of silence, then the next track.
TEST_F(MusicTest, TheMusicPlayerStartsItsNextTrackAfterGap)
{
    ::AudioSource& source = MakeSource();
    // At 0.02 s a frame: 0.1 s of the first track, a 0.2 s gap, then the second, at half its level.
    MakePlayer(source, {MakeClip(0.1f, 16000), MakeClip(0.5f, 8000)}, 0.2f);
    std::vector<float> peaks;
    for (int frame = 0; frame < 30; ++frame)
        peaks.push_back(RunFrameHeard());
    // The source's level in the mix: the clip's, times the centre pan's 1/sqrt(2) on each side.
    const float first = 16000.0f / 32768.0f / std::sqrt(2.0f), second = first / 2.0f;
    size_t at = 0;
    while (at < peaks.size() && peaks[at] > first * 0.9f)
        ++at;
    EXPECT_EQ(5u, at) << "the first track sounds for its 0.1 s";
    const size_t silenceStarts = at;
    while (at < peaks.size() && peaks[at] == 0.0f)
        ++at;
    const size_t silent = at - silenceStarts;
    EXPECT_GE(silent, 10u) << "not before the gap has passed";
    EXPECT_LE(silent, 12u) << "and soon after it";
    ASSERT_LT(at, peaks.size());
    EXPECT_NEAR(second, peaks[at + 1], 0.01f) << "the second track is heard";
    EXPECT_EQ(Wrap<te::AudioClip>(source.GetClip()), osk::ArrayElements<te::AudioClip*>(Game::MusicPlayer::FindAny()->tracks)[1]);
}

// A scene loaded later that brings a music player of its own (the menu again after a battle)
// leaves the kept one playing: one music at a time.
TEST_F(MusicTest, AMusicPlayerThatALaterSceneBringsLeavesTheKeptOnePlaying)
{
    ::AudioSource& keptSource = MakeSource();
    Game::MusicPlayer* kept = MakePlayer(keptSource, {MakeClip(60.0f)}, 5.0f);
    RunFrame();
    ASSERT_TRUE(keptSource.IsPlaying());
    ::AudioSource& laterSource = MakeSource();
    Game::MusicPlayer* later = MakePlayer(laterSource, {MakeClip(60.0f)}, 5.0f);
    RunFrames(2);
    EXPECT_FALSE(laterSource.IsPlaying()) << "the later player never starts";
    EXPECT_FALSE(te::Object::op_Implicit(later)) << "and is gone";
    EXPECT_TRUE(keptSource.IsPlaying());
    EXPECT_EQ(1, kept->playCount);
    EXPECT_EQ(Game::MusicPlayer::FindAny(), kept);
}

TEST_F(MusicTest, AFaderRisesOnGameTimeAndFallsOnRealTimeWhilePaused)
{
    ::AudioSource& source = MakeSource();
    te::AudioSource* script = Wrap<te::AudioSource>(&source);
    te::AudioSource::set_clip(script, MakeClip(60.0f));
    te::AudioSource::Play(script);
    auto* fader = AddGame<Game::MusicFader>(*MakeGameObject("Fader"), "MusicFader");
    fader->audioSource = script;
    fader->maxVolume = 0.8f;
    fader->fadeTime = 0.1f;
    RunFrames(2); // two frames of 0.02 s of game time
    EXPECT_NEAR(source.GetVolume(), 0.8f * 0.04f / 0.1f, 1e-3f);
    RunFrames(6);
    EXPECT_NEAR(source.GetVolume(), 0.8f, 1e-3f);
    Time().SetTimeScale(0.0f);
    RunFrame(); // the frame the pause takes effect in
    const float paused = source.GetVolume();
    EXPECT_LT(paused, 0.8f);
    RunFrames(2); // paused: 0.04 s of real time
    EXPECT_NEAR(source.GetVolume(), paused - 0.8f * 0.04f / 0.1f, 1e-3f);
    RunFrames(6);
    EXPECT_NEAR(source.GetVolume(), 0.0f, 1e-3f);
    Time().SetTimeScale(1.0f);
    RunFrames(8);
    EXPECT_NEAR(source.GetVolume(), 0.8f, 1e-3f);
}

TEST_F(MusicTest, ListedButtonsPlayTheirSetsClip)
{
    ::AudioSource& source = MakeSource();
    auto* sounds = AddGame<Game::ButtonSoundPlayer>(*MakeGameObject("Sounds"), "ButtonSoundPlayer");
    sounds->audioSource = Wrap<te::AudioSource>(&source);
    auto* set = static_cast<Game::ButtonSoundSet*>(osk::AllocateObject(Game::ButtonSoundSet::GetClass()));
    Game::UiButton* listed = MakeElement<Game::UiButton>("Listed", "UiButton", nullptr, 0.0f, 0.0f, 0.0f);
    Game::UiButton* other = MakeElement<Game::UiButton>("Other", "UiButton", nullptr, 0.0f, 0.0f, 0.0f);
    set->buttons = osk::NewArray(Game::UiButton::GetClass(), 2);
    osk::ArrayElements<Game::UiButton*>(set->buttons)[0] = listed;
    te::AudioClip* click = MakeClip(0.5f);
    set->clip = click;
    sounds->buttonSounds = osk::NewList(osk::GetListClass(Game::ButtonSoundSet::GetClass()));
    osk::ListAdd(sounds->buttonSounds, &set);
    RunFrame();
    other->HandleTouch(Record(0, Game::kTouchBegan, 0.0f, 0.0f));
    EXPECT_FALSE(source.IsPlaying());
    listed->HandleTouch(Record(0, Game::kTouchBegan, 0.0f, 0.0f));
    EXPECT_EQ(Wrap<te::AudioClip>(source.GetClip()), click);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(MusicTest, AMenuButtonPressPutsItsClickIntoTheOfflineMix)
{
    ::AudioSource& source = MakeSource();
    auto* sounds = AddGame<Game::ButtonSoundPlayer>(*MakeGameObject("Sounds"), "ButtonSoundPlayer");
    sounds->audioSource = Wrap<te::AudioSource>(&source);
    auto* set = static_cast<Game::ButtonSoundSet*>(osk::AllocateObject(Game::ButtonSoundSet::GetClass()));
    Game::UiButton* play = MakeElement<Game::UiButton>("Play", "UiButton", nullptr, 0.0f, 0.0f, 0.0f);
    set->buttons = osk::NewArray(Game::UiButton::GetClass(), 1);
    osk::ArrayElements<Game::UiButton*>(set->buttons)[0] = play;
    set->clip = MakeClip(0.05f, 16000);
    sounds->buttonSounds = osk::NewList(osk::GetListClass(Game::ButtonSoundSet::GetClass()));
    osk::ListAdd(sounds->buttonSounds, &set);
    RunFrame();
    EXPECT_EQ(0.0f, StartSounds().AdvancePeak(0.05)) << "silence before the press";
    play->HandleTouch(Record(0, Game::kTouchBegan, 0.0f, 0.0f));
    EXPECT_GT(StartSounds().AdvancePeak(0.05), 0.2f) << "the click is heard";
    EXPECT_EQ(0.0f, StartSounds().AdvancePeak(0.1)) << "and is over";
}
} // namespace
