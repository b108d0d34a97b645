// The match result screen: the rated layout with the gain shown through its format only for a
// gain, the unrated layout, the progress bar running to its new value and then the insignia flip
// (new texture just past the middle, the bar running again) strictly one after another on real
// time while game time is stopped, and continue and leaving the page.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Screens/Results/MatchResultScreen.h"
#include "Game/Tests/Fixtures/ScreenFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace gametests
{
// GameTests.RecordedBar: a progress indicator that keeps every value it was shown.
struct RecordedBar : Game::ProgressMesh
{
    OSK_CLASS(Game::ProgressMesh);
    void SetProgress(float fraction) { Values().push_back(fraction); }
    static std::vector<float>& Values()
    {
        static std::vector<float> values;
        return values;
    }
};

OSK_DEFINE_CLASS(RecordedBar, kImageName, kNamespace)
{
    OSK_METHOD(SetProgress, "fraction", osk::kVirtual);
}

// GameTests.FinishCounter: counts the finished events it hears.
struct FinishCounter : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t count;
    void OnFinished(Game::UiAnimation*) { ++count; }
};

OSK_DEFINE_CLASS(FinishCounter, kImageName, kNamespace)
{
    OSK_FIELD(count);
    OSK_METHOD(OnFinished, "animation");
}

// GameTests.ContinueCounter: counts the continue events it hears.
struct ContinueCounter : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t count;
    void OnContinue(Game::MatchResultScreen*) { ++count; }
};

OSK_DEFINE_CLASS(ContinueCounter, kImageName, kNamespace)
{
    OSK_FIELD(count);
    OSK_METHOD(OnContinue, "screen");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::MatchResultScreen;

class MatchResultScreenTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        gametests::RecordedBar::Values().clear();
        screen = MakeScreen<MatchResultScreen>("Results", "MatchResultScreen");
        screen->ratedTitle = MakeLabel("Rated Title");
        screen->unratedTitle = MakeLabel("Unrated Title");
        screen->pointsLabel = MakeLabel("Points");
        screen->pointsCaption = MakeLabel("Points Caption");
        screen->ratedInsignia = MakeImage("Rated Insignia");
        screen->unratedInsignia = MakeImage("Unrated Insignia");
        screen->layoutSwitch = MakeSwitch("Layout", 2);
        screen->continueButton = MakeButton("Continue");
        bar = AddTestScript<gametests::RecordedBar>(*MakeGameObject("Bar"), "RecordedBar");
        tween = AddGame<Game::ValueTween>(*MakeGameObject("Tween"), "ValueTween");
        tween->target = bar;
        flip = AddGame<Game::ImageSwapAnimation>(*MakeGameObject("Flip"), "ImageSwapAnimation");
        flip->image = screen->ratedInsignia;
        flip->scaleRange = Game::FloatRange::New(0.5f, 1.0f);
        flip->attachedTween = tween;
        screen->progressTween = tween;
        screen->insigniaFlip = flip;
        RunFrame();
    }
    static std::vector<float>& Bar() { return gametests::RecordedBar::Values(); }
    float Scale() { return te::Transform::get_localScale(te::Component::get_transform(flip->image)).x; }
    int32_t QueueLength() { return screen->queue->size; }
    // Frames run until the condition holds (at most 60).
    template <class F>
    int FramesUntil(F done)
    {
        int frames = 0;
        while (!done() && frames < 60)
        {
            RunFrame();
            ++frames;
        }
        return frames;
    }

    MatchResultScreen* screen = nullptr;
    gametests::RecordedBar* bar = nullptr;
    Game::ValueTween* tween = nullptr;
    Game::ImageSwapAnimation* flip = nullptr;
};

TEST_F(MatchResultScreenTest, OnlyAGainTakesTheGainFormatAndEachLayoutShowsItsOwnTitle)
{
    const te::Color green{0.0f, 1.0f, 0.0f, 1.0f};
    struct Case
    {
        int32_t points;
        const char* shown;
    } cases[] = {{25, "+25"}, {1, "+1"}, {0, "0"}, {-7, "-7"}};
    for (const Case& c : cases)
    {
        screen->ShowRatedResult(osk::NewString("Victory"), c.points, nullptr, green);
        EXPECT_EQ(TextOf(screen->pointsLabel), c.shown) << c.points;
    }
    EXPECT_EQ(TextOf(screen->ratedTitle), "Victory");
    EXPECT_EQ(screen->layoutSwitch->selected, 0);
    for (Game::UiLabel* label : {screen->ratedTitle.Get(), screen->pointsLabel.Get(), screen->pointsCaption.Get()})
        EXPECT_EQ(label->GetColour().g, 1.0f);

    // A scene format that takes no number shows the gain as the plain number, with an error.
    screen->gainFormat = osk::NewString("+{1}");
    {
        LogCapture capture;
        screen->ShowRatedResult(osk::NewString("Victory"), 9, nullptr, green);
        EXPECT_TRUE(capture.Contains("MatchResultScreen on \"Results\" cannot fill its pattern")) << capture.Text();
    }
    EXPECT_EQ(TextOf(screen->pointsLabel), "9");

    te::Texture* insignia = MakeTexture("Rank 2");
    screen->ShowUnratedResult(osk::NewString("Defeat"), insignia, te::Color{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(screen->layoutSwitch->selected, 1);
    EXPECT_EQ(TextOf(screen->unratedTitle), "Defeat");
    EXPECT_EQ(screen->unratedTitle->GetColour().r, 1.0f);
    EXPECT_EQ(screen->unratedInsignia->GetTexture(), insignia);
    EXPECT_EQ(TextOf(screen->ratedTitle), "Victory");
}

// The bar runs in 0.5 s (25 frames of 0.02 s of real time), then the flip runs its 0.5 s with
// the bar again from 0; game time stays stopped throughout.
TEST_F(MatchResultScreenTest, TheBarRunsFirstAndThenTheInsigniaFlipsWhileGameTimeIsStopped)
{
    te::Texture* before = MakeTexture("Rank 1");
    te::Texture* after = MakeTexture("Rank 2");
    screen->ratedInsignia->SetTexture(before);
    auto* counter = static_cast<gametests::FinishCounter*>(osk::AllocateObject(gametests::FinishCounter::GetClass()));
    tween->Finished.Subscribe<&gametests::FinishCounter::OnFinished>(counter);
    screen->Open();
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);

    screen->AnimateProgress(0.8f, 1.0f);
    screen->AnimateRankChange(after, 0.0f, 0.25f);
    EXPECT_EQ(Bar(), std::vector<float>{0.8f}) << "the bar starts where the rank stood";
    EXPECT_TRUE(tween->IsPlaying());
    EXPECT_FALSE(flip->IsPlaying()) << "the flip waits for the bar";
    EXPECT_EQ(QueueLength(), 2);

    RunFrames(12);
    ASSERT_EQ(Bar().size(), 13u);
    EXPECT_NEAR(Bar().back(), 0.8f + 0.2f * 12.0f / 25.0f, 1e-3f);
    EXPECT_EQ(Scale(), 1.0f);
    // 25 frames make the 0.5 s, give or take the last frame's rounding.
    const int barFrames = 12 + FramesUntil([this] { return !tween->IsPlaying() || flip->IsPlaying(); });
    EXPECT_GE(barFrames, 25);
    EXPECT_LE(barFrames, 26);
    EXPECT_EQ(Bar().back(), 1.0f) << "the last update shows the target exactly";
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(flip->IsPlaying());
    EXPECT_EQ(QueueLength(), 1);

    // Shrinking to the middle with the old texture while the bar runs again from 0; the new
    // texture comes just past the middle, at the smallest scale.
    Bar().clear();
    RunFrames(12);
    EXPECT_EQ(screen->ratedInsignia->GetTexture(), before);
    EXPECT_NEAR(Scale(), 1.0f - 0.5f * 24.0f / 25.0f, 1e-3f);
    ASSERT_FALSE(Bar().empty());
    EXPECT_NEAR(Bar().back(), 0.25f * 12.0f / 25.0f, 1e-3f);
    const int swapFrames = 12 + FramesUntil([&] { return screen->ratedInsignia->GetTexture() == after; });
    EXPECT_EQ(swapFrames, 13);
    EXPECT_LT(Scale(), 0.55f);
    const int flipFrames = swapFrames + FramesUntil([this] { return !flip->IsPlaying(); });
    EXPECT_GE(flipFrames, 25);
    EXPECT_LE(flipFrames, 26);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(Bar().back(), 0.25f);
    EXPECT_EQ(QueueLength(), 0);
    EXPECT_EQ(counter->count, 2) << "the attached run of the bar finishes once more";
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);

    // Idle animations draw nothing more; a new one on the empty queue plays at once.
    const size_t drawn = Bar().size();
    RunFrames(5);
    EXPECT_EQ(Bar().size(), drawn);
    screen->AnimateProgress(0.1f, 0.2f);
    EXPECT_TRUE(tween->IsPlaying());
}

TEST_F(MatchResultScreenTest, ATweenWithoutDurationEndsOnItsFirstUpdateInsteadOfHoldingTheQueue)
{
    tween->duration = 0.0f;
    screen->AnimateProgress(0.0f, 0.5f);
    screen->AnimateRankChange(nullptr, 1.0f, 0.5f);
    RunFrame();
    EXPECT_EQ(Bar().back(), 0.5f);
    EXPECT_TRUE(flip->IsPlaying());
}

TEST_F(MatchResultScreenTest, ContinueIsRaisedPerClickAndLeavingThePageLetsGameTimeRun)
{
    Game::ScreenNavigator* navigator = MakeNavigator({screen}, {{"Battle", {}}, {MatchResultScreen::kPageName, {0}}});
    auto* counter =
        static_cast<gametests::ContinueCounter*>(osk::AllocateObject(gametests::ContinueCounter::GetClass()));
    screen->Continue.Subscribe<&gametests::ContinueCounter::OnContinue>(counter);
    screen->Open();
    EXPECT_EQ(CurrentPage(navigator), MatchResultScreen::kPageName);
    EXPECT_EQ(Time().GetTimeScale(), 0.0f);
    Click(screen->continueButton);
    EXPECT_EQ(counter->count, 1);
    navigator->Back();
    EXPECT_EQ(CurrentPage(navigator), "Battle");
    EXPECT_EQ(Time().GetTimeScale(), 1.0f);
}
} // namespace
