// The interface animators: each animates only while its watched element is shown (a blinker
// catching up its real-time gap), stopping restores the resting look, a timed shift played again
// starts from where it stands, and a step cycler follows the frame count, not the clock.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Interface/Animators/AlphaPulse.h"
#include "Game/Interface/Animators/Blinker.h"
#include "Game/Interface/Animators/FrameCycler.h"
#include "Game/Interface/Animators/PositionBob.h"
#include "Game/Interface/Animators/StepFrameCycler.h"
#include "Game/Interface/Animators/TimedShift.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Tests/Fixtures/LabelWidgetFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace gametests
{
// GameTests.AnimatorWatcher: logs "finished <object name>" for each animator that finishes.
struct AnimatorWatcher : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);
    void OnFinished(Game::ElementAnimator* animator)
    {
        // The name is read from the argument, so the log line also proves which animator the event
        // passed on.
        Log().push_back("finished " + osk::ToUtf8(TevraEngine::Object::get_name(animator)));
    }
};

OSK_DEFINE_CLASS(AnimatorWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnFinished, "animator");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using te::Vector3;

class ElementAnimatorTest : public LabelWidgetTest
{
protected:
    // The time scale is global and several tests set it to 0. It is put back to 1 here, or the
    // next test would start with its game time stopped.
    void TearDown() override
    {
        te::Time::set_timeScale(1.0f);
        LabelWidgetTest::TearDown();
    }
    // A shown switch over count shown child elements.
    Game::UiSwitch* MakeSwitch(int count, std::vector<Game::UiElement*>& children)
    {
        auto* frames = MakeElement<Game::UiSwitch>("Frames", "UiSwitch");
        // The list is created here, before the loop adds to it.
        frames->children = osk::NewList(osk::GetListClass(Game::UiElement::GetClass()));
        for (int i = 0; i < count; ++i)
        {
            Game::UiElement* child = Element("Frame", TransformOf(frames));
            children.push_back(child);
            // ListAdd takes the address of the element, here of the local pointer.
            osk::ListAdd(frames->children, &child);
        }
        return frames;
    }
    // Returns the index of the one shown child, -1 when none is shown and -2 when several are.
    // Once two have been found the result stays at -2, since it never equals -1 again.
    static int ShownIndex(const std::vector<Game::UiElement*>& children)
    {
        int shown = -1;
        for (size_t i = 0; i < children.size(); ++i)
            if (IsShown(children[i]))
                shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

TEST_F(ElementAnimatorTest, AnAlphaPulseSwingsWhileItsLabelIsShownAndStopsAtFullAlpha)
{
    Game::UiLabel* label = Label("Hint");
    auto* pulse = Widget<Game::AlphaPulse>("Pulse", "AlphaPulse");
    // This animator starts by itself, which is why the test never calls Play.
    EXPECT_TRUE(pulse->autoPlay);
    pulse->label = label;
    // The alphas are checked against 0.2 and 0.7, that is 0.2 + 0.5: the second number is the size
    // of the swing above the first, not its upper end.
    pulse->alphaRange = Game::FloatRange::New(0.2f, 0.5f);
    pulse->speed = 1.0f;
    RunFrame();
    EXPECT_TRUE(pulse->playing);
    std::vector<float> alphas;
    for (int i = 0; i < 5; ++i)
    {
        RunFrame();
        alphas.push_back(ColourOf(label).a);
        EXPECT_GE(alphas.back(), 0.2f - 1e-5f);
        EXPECT_LE(alphas.back(), 0.7f + 1e-5f);
    }
    EXPECT_NE(alphas.front(), alphas.back());

    SetVisible(label, false);
    // The alpha is read after hiding and compared exactly, because a pulse that is not animating
    // should not write it at all.
    const float hidden = ColourOf(label).a;
    RunFrames(5);
    EXPECT_EQ(ColourOf(label).a, hidden);

    SetVisible(label, true);
    // Stop goes through virtual dispatch so that the pulse's own version runs. Full alpha lies
    // outside the 0.2 to 0.7 swing, so the 1.0 below cannot be a leftover pulse value.
    osk::CallVirtual<&Game::ElementAnimator::Stop>(pulse);
    EXPECT_FALSE(pulse->playing);
    EXPECT_FLOAT_EQ(ColourOf(label).a, 1.0f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(ColourOf(label).a, 1.0f);
}

TEST_F(ElementAnimatorTest, ABlinkerTogglesEachIntervalCatchesUpAfterHidingAndStopsHidden)
{
    Game::UiElement* condition = Element("Condition");
    Game::UiElement* target = Element("Target");
    auto* blinker = Widget<Game::Blinker>("Blinker", "Blinker");
    EXPECT_FLOAT_EQ(blinker->interval, 0.5f);
    blinker->condition = condition;
    blinker->target = target;
    // The interval falls between five frames (0.10 s) and six (0.12 s), which keeps the comparison
    // away from an exact tie between floats.
    blinker->interval = 0.11f;
    te::Time::set_timeScale(0.0f); // real time: blinks during a pause
    RunFrame();                    // start: played, no time counted yet
    EXPECT_TRUE(IsShown(target));
    RunFrames(5); // 0.1 s: not above the interval of 0.11
    EXPECT_TRUE(IsShown(target));
    // The sixth counted frame brings the total to 0.12 s, above 0.11, and the target is switched
    // off.
    RunFrame();
    EXPECT_FALSE(IsShown(target));

    // Hidden for 0.2 s: nothing happens, and the first shown frame counts the gap.
    SetVisible(condition, false);
    RunFrames(10);
    EXPECT_FALSE(IsShown(target));
    SetVisible(condition, true);
    // The gap plus this frame is about 0.22 s, far more than the 0.02 s of one frame, so the blink
    // is due at once. The target changes a single time even though the gap spans about two
    // intervals; two changes would leave it hidden.
    RunFrame();
    EXPECT_TRUE(IsShown(target));

    // Suspended: no blinking.
    blinker->SetSuspended(true);
    // These 0.2 s would be enough for a blink if the suspended blinker were still counting.
    RunFrames(10);
    EXPECT_TRUE(IsShown(target));
    blinker->SetSuspended(false);

    // No frame runs between lifting the suspension and this call, so it is Stop itself that hides
    // the target.
    osk::CallVirtual<&Game::ElementAnimator::Stop>(blinker);
    EXPECT_FALSE(IsShown(target));
    RunFrames(10);
    EXPECT_FALSE(IsShown(target));
}

TEST_F(ElementAnimatorTest, AFrameCyclerSwitchesWhenItsPhasePassesOneAndStopsOnFrameZero)
{
    std::vector<Game::UiElement*> children;
    Game::UiSwitch* frames = MakeSwitch(3, children);
    auto* cycler = Widget<Game::FrameCycler>("Cycler", "FrameCycler");
    cycler->frames = frames;
    cycler->framesPerSecond = 15.0f; // 0.3 a frame: past 1 on every 4th frame
    cycler->autoPlay = true;
    // Starting on the last of the three children makes the first switch also test the wrap from 2
    // to 0.
    frames->Select(2);
    RunFrames(3);
    // The test never sets frameCount; the 3 matches the number of children in the switch.
    EXPECT_EQ(cycler->frameCount, 3);
    EXPECT_EQ(ShownIndex(children), 2);
    // The phase has gone 0.3, 0.6, 0.9 and now passes 1 at 1.2.
    RunFrame();
    EXPECT_EQ(ShownIndex(children), 0);
    RunFrames(4);
    EXPECT_EQ(ShownIndex(children), 1);

    // Hidden, the switch does not advance.
    SetVisible(frames, false);
    // Eight frames are enough for two switches, so still finding index 1 afterwards shows that the
    // cycler waited.
    RunFrames(8);
    SetVisible(frames, true);
    EXPECT_EQ(ShownIndex(children), 1);
    RunFrames(4);
    EXPECT_EQ(ShownIndex(children), 2);
    RunFrames(4);
    EXPECT_EQ(ShownIndex(children), 0);

    osk::CallVirtual<&Game::ElementAnimator::Stop>(cycler);
    // The cycler already stood on 0 at the first Stop, which proves little. Moving the switch to 1
    // and stopping again shows that Stop selects frame zero, even on an animator that is already
    // stopped.
    frames->Select(1);
    osk::CallVirtual<&Game::ElementAnimator::Stop>(cycler);
    EXPECT_EQ(ShownIndex(children), 0);
    RunFrames(8);
    EXPECT_EQ(ShownIndex(children), 0);
}

TEST_F(ElementAnimatorTest, AStepCyclerWithTheDefaultsChangesEveryEighthFrameThroughFourFrames)
{
    std::vector<Game::UiElement*> children;
    Game::UiSwitch* frames = MakeSwitch(4, children);
    auto* cycler = Widget<Game::StepFrameCycler>("Steps", "StepFrameCycler");
    // These defaults give the eight-frame rhythm: seven steps of 0.0333 add up to 0.233, below
    // 0.25, and the eighth reaches 0.267.
    EXPECT_FLOAT_EQ(cycler->frameTime, 0.25f);
    EXPECT_EQ(cycler->frameCount, 4);
    EXPECT_FLOAT_EQ(cycler->stepPerFrame, 0.033333335f);
    cycler->frames = frames;
    cycler->autoPlay = true;
    // Selecting the last child first means the change on frame 8 has to wrap to 0.
    frames->Select(3);
    te::Time::set_timeScale(0.0f); // the step ignores the clock
    std::vector<int> changes;
    int last = ShownIndex(children);
    for (int frame = 1; frame <= 40; ++frame)
    {
        RunFrame();
        const int now = ShownIndex(children);
        // Frame and selection share one number: selecting 1 on frame 16 gives 161. A moment with
        // no child shown would also be recorded, as 79 on frame 8, and fail the comparison.
        if (now != last)
            changes.push_back(frame * 10 + now);
        last = now;
    }
    // Every 8th frame selects the next of 0, 1, 2, 3, 0 (recorded as frame * 10 + selection).
    EXPECT_EQ(changes, (std::vector<int>{80, 161, 242, 323, 400}));
}

TEST_F(ElementAnimatorTest, ATimedShiftHoldsItsOffsetForItsDurationAndRestartsFromWhereItStands)
{
    auto* shift = Widget<Game::TimedShift>("Shift", "TimedShift");
    // With a blend of 1 the shift covers its whole offset in a single frame.
    EXPECT_FLOAT_EQ(shift->blend, 1.0f);
    EXPECT_FLOAT_EQ(shift->duration, 2.5f);
    // The offset has no x part, so this x of 1 has to come through every step unchanged.
    shift->SetPosition(Vector3{1.0f, 0.0f, 0.0f});
    shift->offset = Vector3{0.0f, 2.0f, 0.0f};
    shift->duration = 0.11f; // real time: 5 frames of 0.02 s
    te::Time::set_timeScale(0.0f);
    RunFrame();
    EXPECT_FALSE(shift->playing); // no automatic start
    EXPECT_FLOAT_EQ(shift->GetPosition().y, 0.0f);
    osk::CallVirtual<&Game::ElementAnimator::Play>(shift);
    for (int frame = 1; frame <= 5; ++frame)
    {
        RunFrame();
        EXPECT_FLOAT_EQ(shift->GetPosition().y, 2.0f) << frame;
    }
    // The sixth frame brings the real time to 0.12 s, past the duration of 0.11, and the element
    // returns to its home.
    RunFrame();
    EXPECT_FLOAT_EQ(shift->GetPosition().y, 0.0f);

    // Played while shifted: the shifted position is the new home.
    osk::CallVirtual<&Game::ElementAnimator::Play>(shift);
    RunFrame();
    // The element stands at y 2 when it is played again, so home becomes 2 and the next frame goes
    // to 2 + 2 = 4.
    osk::CallVirtual<&Game::ElementAnimator::Play>(shift);
    EXPECT_FLOAT_EQ(shift->home.y, 2.0f);
    RunFrame();
    EXPECT_FLOAT_EQ(shift->GetPosition().y, 4.0f);
    // Stop returns to the home taken by the latest Play, so y ends at 2 and not at the original 0.
    osk::CallVirtual<&Game::ElementAnimator::Stop>(shift);
    EXPECT_FLOAT_EQ(shift->GetPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(shift->GetPosition().x, 1.0f);

    // A blend below 1 moves a share of the way each frame.
    shift->blend = 0.5f;
    // Home is again 2 and the target 4; half of that distance in one frame gives 3.
    osk::CallVirtual<&Game::ElementAnimator::Play>(shift);
    RunFrame();
    EXPECT_FLOAT_EQ(shift->GetPosition().y, 3.0f);
}

TEST_F(ElementAnimatorTest, APositionBobMovesOnlyWhileItsConditionIsShownAndStopsWhereItBegan)
{
    Game::UiElement* condition = Element("Condition");
    auto* bob = Widget<Game::PositionBob>("Bob", "PositionBob");
    bob->condition = condition;
    bob->offset = Vector3{0.0f, 1.0f, 0.0f};
    bob->speed = 1.0f;
    bob->autoPlay = true;
    bob->SetLocalPosition(Vector3{3.0f, 0.0f, 0.0f});
    // PingPong equals the time itself only up to 1 and then turns back, so the frames of this test
    // must add up to less than a second for the comparison to hold.
    RunFrames(10);
    const float t = te::Time::get_time();
    EXPECT_NEAR(bob->GetLocalPosition().y, t, 1e-4f); // PingPong of the game time, below 1
    EXPECT_FLOAT_EQ(bob->GetLocalPosition().x, 3.0f);

    SetVisible(condition, false);
    const float held = bob->GetLocalPosition().y;
    RunFrames(5);
    EXPECT_FLOAT_EQ(bob->GetLocalPosition().y, held);
    SetVisible(condition, true);
    // The position is worked out from the current time, not continued from the held value, so the
    // bob jumps to where it would have been without the pause.
    RunFrame();
    EXPECT_NEAR(bob->GetLocalPosition().y, te::Time::get_time(), 1e-4f);

    // Stop puts the element back at its starting height at once, before another frame runs.
    osk::CallVirtual<&Game::ElementAnimator::Stop>(bob);
    EXPECT_FLOAT_EQ(bob->GetLocalPosition().y, 0.0f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(bob->GetLocalPosition().y, 0.0f);
}

TEST_F(ElementAnimatorTest, FinishedIsRaisedWithTheAnimator)
{
    auto* pulse = Widget<Game::AlphaPulse>("Pulse", "AlphaPulse");
    pulse->RaiseFinished(); // no handlers: nothing happens
    auto* watcher = AddTestScript<gametests::AnimatorWatcher>(*MakeGameObject("Listener"), "AnimatorWatcher");
    pulse->Finished.Subscribe<&gametests::AnimatorWatcher::OnFinished>(watcher);
    // Emptying the log here leaves just the lines of the next raise for the comparison.
    gametests::TakeLog();
    pulse->RaiseFinished();
    EXPECT_EQ(gametests::TakeLog(), (std::vector<std::string>{"finished Pulse"}));
    // No frame has run yet, so the automatic start has not happened and the flag is still false.
    EXPECT_FALSE(pulse->IsPlaying());
    pulse->SetPlaying(true);
    EXPECT_TRUE(pulse->IsPlaying());
}
} // namespace
