// The legacy component playing clips on a small hierarchy: state time and wrap modes, fades and
// the automatic fade-out, cross-fades and queued clones, blending weights and rotation signs, the
// general path, the binder's material attribute table, and zero-length clips.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/IAnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Modules/Animation/Tests/AnimationPlaybackFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// The object each log entry names as its context, while it lives.
class LoggedObjects
{
public:
    // The object's own address is the callback's user data, so it has to stay where it was built
    // until the destructor runs. Only messages logged between the two calls are recorded.
    LoggedObjects() { GlobalCallbacks::Get().logMessage.Register(&Record, this); }
    // Takes the same function and pointer pair as the registration. If the entry stayed behind,
    // the next log message would write into a destroyed object.
    ~LoggedObjects() { GlobalCallbacks::Get().logMessage.Unregister(&Record, this); }
    // A copy would never be registered itself, yet its destructor would still unregister with its
    // own address, so copying is ruled out.
    LoggedObjects(const LoggedObjects&) = delete;
    LoggedObjects& operator=(const LoggedObjects&) = delete;

    // The context of the first entry holding that text; -1 when none does.
    int32_t ObjectOf(const char* text) const
    {
        // Entries are kept in arrival order, so when several messages hold the text the earliest
        // one decides.
        for (const auto& [message, instanceID] : m_Entries)
        {
            if (message.find(text) != std::string::npos)
                return instanceID;
        }
        return -1;
    }

private:
    // Static because the callback list takes a plain function; `self` is the `this` passed at
    // registration. The text is stored as a string of its own, so it can be searched after the log
    // call has returned.
    static void Record(void* self, const LogEntryData& entry, LogType, bool)
    {
        static_cast<LoggedObjects*>(self)->m_Entries.emplace_back(entry.message, entry.instanceID);
    }
    std::vector<std::pair<std::string, int32_t>> m_Entries;
};
} // namespace

TEST(WrapTimeTest, MapsTimesByMode)
{
    struct Case
    {
        int mode;
        float t;
        float expected;
    };
    // All cases use the range 0 to 2. Loop folds by the length: 2.5 becomes 0.5 and -0.5 becomes
    // 1.5. Ping-pong has a period of 4: 2.5 is 0.5 past the end and reflects to 1.5, while 4.5 is
    // 0.5 into the next period. Once and clamp-forever both stop at the nearer end. The default
    // mode and the unknown mode 3 return the time unchanged.
    const Case cases[] = {
        {kWrapOnce, 2.5f, 2.0f},      {kWrapOnce, -1.0f, 0.0f},         {kWrapClampForever, 9.0f, 2.0f},
        {kWrapLoop, 2.5f, 0.5f},      {kWrapLoop, -0.5f, 1.5f},         {kWrapPingPong, 2.5f, 1.5f},
        {kWrapPingPong, 4.5f, 0.5f},  {kWrapDefault, 7.0f, 7.0f},       {3, 7.0f, 7.0f},
        {kWrapLoop, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, WrapTime(0.0f, 2.0f, c.mode, c.t)) << c.mode << " at " << c.t;
}

TEST(WrapTimeTest, AZeroLengthClipKeepsTheTimeAtItsStart)
{
    // Both modes fold by the length, which is 0 here, and a remainder by zero would give NaN. The
    // expected answer is exactly the start, whatever time is passed in.
    for (int mode : {kWrapLoop, kWrapPingPong})
    {
        const float wrapped = WrapTime(1.0f, 1.0f, mode, 3.0f);
        EXPECT_FALSE(std::isnan(wrapped)) << mode;
        EXPECT_EQ(1.0f, wrapped) << mode;
    }
}

TEST_F(AnimationPlaybackTest, SpeedZeroAdvancesNothingButTheFadeRuns)
{
    PositionClip("Walk", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, kWrapLoop);
    AnimationState& walk = State("Walk");
    m_Animation->CrossFade(walk, 0.5f, Animation::kPlaySameLayer, true);
    walk.SetSpeed(0.0f);
    // Sets the state's last update to global time 0, so the update at 0.25 is a step of 0.25 s.
    // That is half of the 0.5 s fade, hence the weight of 0.5, while speed 0 keeps the clip time
    // at 0.
    walk.SetLastGlobalTime(0.0);
    m_Animation->UpdateAnimation(0.25);
    EXPECT_EQ(0.0, walk.GetTime());
    EXPECT_NEAR(0.5f, walk.GetWeight(), 1e-5f);
}

TEST_F(AnimationPlaybackTest, OnceWithoutFadeStopsInTheUpdateThatPassesTheEndAndWritesTheEndPoseOnce)
{
    // With linear tangents x equals 2 t, so the pose shows which time was sampled: x = 1 at 0.5 s
    // and x = 2 at the end.
    PositionClip("Drop", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1.0f, kWrapOnce);
    ASSERT_TRUE(m_Animation->Play("Drop", Animation::kPlaySameLayer));
    AnimationState& drop = State("Drop");
    drop.SetLastGlobalTime(0.0);
    m_Animation->UpdateAnimation(0.5);
    ExpectNear(Vector3f(1, 0, 0), m_Transform->GetLocalPosition());
    // This step overshoots the end by 0.25 s. The state is disabled and its weight dropped to 0
    // within the same update, yet the pose at time 1 still has to be written; otherwise the object
    // would stay at the x = 1 of the previous step.
    m_Animation->UpdateAnimation(1.25);
    EXPECT_FALSE(drop.IsEnabled()) << "stopped in the update that passed the end";
    EXPECT_EQ(0.0f, drop.GetWeight());
    EXPECT_FLOAT_EQ(1.0f, drop.GetStopWrappedTime());
    ExpectNear(Vector3f(2, 0, 0), m_Transform->GetLocalPosition());

    // The next step writes nothing more.
    m_Transform->SetLocalPosition(Vector3f(5, 5, 5));
    // The position set just before acts as a marker: a stopped state that was still sampled would
    // overwrite it with x = 2.
    m_Animation->UpdateAnimation(1.5);
    ExpectNear(Vector3f(5, 5, 5), m_Transform->GetLocalPosition());
}

// The automatic fade-out of a once state starts its fade length before the state's end: the
// clip's end played forwards, its start played backwards.
TEST_F(AnimationPlaybackTest, ACrossFadeOfOnceStartsFadingOutThatLongBeforeTheEnd)
{
    PositionClip("Shot", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, kWrapOnce);
    // The same global times serve both directions, because each run lasts one second: forwards the
    // state time equals the global time, backwards it is 1 minus the global time. Fading out
    // therefore starts at 0.7 in both, between the checks at 0.65 and 0.8.
    for (const bool backward : {false, true})
    {
        SCOPED_TRACE(backward ? "backward, ending at the start" : "forward, ending at the end");
        AnimationState& shot = State("Shot");
        // Clears what the forward pass left on the shared state, so the backward pass also fades
        // in from a stopped state.
        shot.Stop();
        shot.SetSpeed(backward ? -1.0f : 1.0f);
        shot.SetTime(backward ? 1.0 : 0.0);
        m_Animation->CrossFade(shot, 0.3f, Animation::kPlaySameLayer, true);
        shot.SetLastGlobalTime(0.0);
        // One step of 0.5 s covers the whole 0.3 s fade-in, and the weight must end at 1 without
        // running past it.
        m_Animation->UpdateAnimation(0.5);
        EXPECT_FLOAT_EQ(1.0f, shot.GetWeight()) << "faded in after 0.3 s";
        m_Animation->UpdateAnimation(0.65);
        EXPECT_FLOAT_EQ(1.0f, shot.GetWeight()) << "not yet 0.3 s before the end";
        m_Animation->UpdateAnimation(0.8);
        EXPECT_LT(shot.GetWeight(), 1.0f) << "fading out from 0.3 s before the end";
        EXPECT_TRUE(shot.IsEnabled());
        m_Animation->UpdateAnimation(1.1);
        EXPECT_FALSE(shot.IsEnabled());
    }
}

TEST_F(AnimationPlaybackTest, UnknownWrapModeIsLoggedAndTheTimeRunsOnUnwrapped)
{
    // Wrap mode 3 matches none of the handled modes, and WrapTime passes its time through
    // unchanged.
    PositionClip("Odd", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, 3);
    AnimationState& odd = State("Odd");
    ASSERT_TRUE(m_Animation->Play("Odd", Animation::kPlaySameLayer));
    odd.SetLastGlobalTime(0.0);
    LogCapture capture;
    // Has to exist before the update, since it records only what is logged during its lifetime.
    // The capture beside it checks the text; this one checks which object the message names.
    LoggedObjects logged;
    // The step runs 1.5 s past the end of the one-second clip. With an unknown mode no end is
    // applied, so the wrapped time stays 2.5 and the state keeps running.
    m_Animation->UpdateAnimation(2.5);
    EXPECT_TRUE(capture.Contains("Unknown wrapMode")) << capture.Text();
    EXPECT_EQ(m_Animation->GetInstanceID(), logged.ObjectOf("Unknown wrapMode")) << "names the component";
    EXPECT_FLOAT_EQ(2.5f, odd.GetWrappedTime());
    EXPECT_TRUE(odd.IsEnabled());
}

TEST_F(AnimationPlaybackTest, OneStateAtHalfWeightWritesItsFullPose)
{
    PositionClip("Idle", Vector3f(3, 0, 0), Vector3f(3, 0, 0), 1.0f, kWrapLoop);
    AnimationState& idle = State("Idle");
    ASSERT_TRUE(m_Animation->Play("Idle", Animation::kPlaySameLayer));
    // Weights are divided by their sum, so a lone state counts as 0.5 / 0.5 = 1. Without that
    // division x would come out as 1.5 instead of 3. The weight is set after Play, so that
    // starting the state cannot replace it.
    idle.SetWeight(0.5f);
    m_Animation->SampleAnimation();
    ExpectNear(Vector3f(3, 0, 0), m_Transform->GetLocalPosition());
}

TEST_F(AnimationPlaybackTest, TwoStatesOfOneLayerBlendByTheirNormalisedWeights)
{
    PositionClip("A", Vector3f(4, 0, 0), Vector3f(4, 0, 0), 1.0f, kWrapLoop);
    PositionClip("B", Vector3f(0, 4, 0), Vector3f(0, 4, 0), 1.0f, kWrapLoop);
    AnimationState& a = State("A");
    AnimationState& b = State("B");
    a.SetEnabledFlag(true);
    b.SetEnabledFlag(true);
    // The sum is 0.4, so A counts for 0.75 and B for 0.25: x = 4 * 0.75 = 3 and y = 4 * 0.25 = 1.
    a.SetWeight(0.3f);
    b.SetWeight(0.1f);
    m_Animation->SampleAnimation();
    ExpectNear(Vector3f(3, 1, 0), m_Transform->GetLocalPosition());
}

TEST_F(AnimationPlaybackTest, OppositeQuaternionsOfOneRotationBlendToThatRotation)
{
    // A turn of about 45 degrees around y. Negating all four components gives the same rotation,
    // but adding the two samples at equal weight without first aligning their signs would give a
    // zero quaternion.
    const Quaternionf q = Normalize(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    RotationClip("Plus", q);
    RotationClip("Minus", Quaternionf(-q.x, -q.y, -q.z, -q.w));
    for (const char* name : {"Plus", "Minus"})
    {
        State(name).SetEnabledFlag(true);
        State(name).SetWeight(0.5f);
    }
    m_Animation->SampleAnimation();
    const Quaternionf r = m_Transform->GetLocalRotation();
    // The blend may end on q or on -q, which are equally right, so only the size of the dot
    // product is compared.
    EXPECT_NEAR(1.0f, std::fabs(Dot(r, q)), 1e-4f) << "the two samples must not cancel";
}

TEST_F(AnimationPlaybackTest, ThirtyThreeStatesTakeTheGeneralPathAndStillBlendToTheMean)
{
    std::vector<std::string> names;
    // Names S100 to S132 all have the same length, so sorting by name gives the same order as
    // sorting by number.
    for (int i = 0; i < 33; ++i)
        names.push_back("S" + std::to_string(100 + i));
    for (int i = 0; i < 33; ++i)
        PositionClip(names[static_cast<size_t>(i)].c_str(), Vector3f(static_cast<float>(i), 0, 0),
                     Vector3f(static_cast<float>(i), 0, 0), 1.0f, kWrapLoop);
    for (const std::string& name : names)
    {
        State(name.c_str()).SetEnabledFlag(true);
        State(name.c_str()).SetWeight(1.0f);
    }
    m_Animation->SampleAnimation();
    // The positions 0 to 32 add up to 528, and 528 / 33 = 16. The tolerance is wider than the
    // default because rounding builds up over 33 weighted samples.
    ExpectNear(Vector3f(16, 0, 0), m_Transform->GetLocalPosition(), 1e-3f);
}

TEST_F(AnimationPlaybackTest, PlayingAnUnknownNameLogsAndAnswersTrue)
{
    PositionClip("Walk", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    LogCapture capture;
    // The true result does not mean that a state started: an unknown name is reported through the
    // log alone, and no other clip is played in its place.
    EXPECT_TRUE(m_Animation->Play("Jump", Animation::kPlaySameLayer));
    EXPECT_TRUE(capture.Contains("The animation state Jump could not be played because it couldn't be found!"))
        << capture.Text();
    EXPECT_FALSE(State("Walk").IsEnabled());
}

TEST_F(AnimationPlaybackTest, ADefaultClipOutsideTheListLogsAndAnswersFalse)
{
    PositionClip("Walk", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    EXPECT_FALSE(m_Animation->PlayDefaultAnimation(Animation::kPlaySameLayer)) << "no default clip";
    // Made by hand because NewClip and Attach lead to the component's list, and this clip must
    // stay out of it. Pushing it to m_Clips still lets TearDown destroy it.
    AnimationClip* other = CreateObjectFromCode<AnimationClip>();
    other->SetLegacy(true);
    m_Clips.push_back(other);
    m_Animation->SetDefaultClip(other);
    LogCapture capture;
    // Created after the first PlayDefaultAnimation call, so only the attempt with the foreign clip
    // is recorded.
    LoggedObjects logged;
    EXPECT_FALSE(m_Animation->PlayDefaultAnimation(Animation::kPlaySameLayer));
    EXPECT_TRUE(capture.Contains("Default clip could not be found in attached animations list.")) << capture.Text();
    EXPECT_EQ(m_Animation->GetInstanceID(), logged.ObjectOf("Default clip could not be found"))
        << "names the component";
}

// The player runs its world with the simulation active and the playing flag down: a component
// that plays automatically starts its default clip when it wakes there, as a copy made from code
// or an object activated; while DataBuilder writes objects (the simulation stopped) it does not.
TEST_F(AnimationPlaybackTest, PlaysItsDefaultClipAutomaticallyWhereTheSimulationRuns)
{
    AnimationClip& walk = PositionClip("Walk", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    m_Animation->SetDefaultClip(&walk);
    m_Animation->SetPlayAutomatically(true);
    // TearDown puts the playing flag back, but it does not restore the simulation flag, so the
    // test saves and restores that one itself.
    SetIsPlaying(false);
    const bool wasSimulating = IsSimulationActive();
    struct Case
    {
        bool simulating;
        AwakeFromLoadMode mode;
        bool plays;
    };
    // The default awake mode starts nothing even while simulating, and waking from code starts
    // nothing while the simulation is stopped: both the mode and the simulation have to allow it.
    const Case cases[] = {{true, kAwakeFromLoadFromCode, true},
                          {true, kAwakeFromLoadActivation, true},
                          {false, kAwakeFromLoadFromCode, false},
                          {true, kAwakeFromLoadDefault, false}};
    for (const Case& c : cases)
    {
        // A clip started by the previous case would still be playing and would make a case that
        // should start nothing look wrong.
        m_Animation->StopAll();
        SetSimulationActive(c.simulating);
        m_Animation->AwakeFromLoad(c.mode);
        // Restored before the check, so that the changed flag covers no more than the wake-up
        // itself.
        SetSimulationActive(wasSimulating);
        EXPECT_EQ(c.plays, m_Animation->IsPlaying()) << "simulating " << c.simulating << ", mode " << c.mode;
    }
    m_Animation->StopAll();
    m_Animation->SetPlayAutomatically(false);
    m_Animation->AwakeFromLoad(kAwakeFromLoadFromCode);
    EXPECT_FALSE(m_Animation->IsPlaying()) << "not set to play automatically";
}

TEST_F(AnimationPlaybackTest, AQueuedCloneStartsOnceItsLayerIsIdleAndGoesAfterItStops)
{
    PositionClip("Walk", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, kWrapOnce);
    PositionClip("Wave", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1.0f, kWrapOnce);
    ASSERT_TRUE(m_Animation->Play("Walk", Animation::kPlaySameLayer));
    State("Walk").SetLastGlobalTime(0.0);
    // Queuing makes a separate state, named after the clip with a suffix, and leaves the state
    // "Wave" itself alone. The clone waits disabled until the layer has nothing left to play.
    ASSERT_TRUE(m_Animation->Play("Wave", Animation::kPlayQueued));
    AnimationState* clone = m_Animation->GetState("Wave - Queued Clone");
    ASSERT_NE(clone, nullptr);
    m_Animation->UpdateAnimation(0.5);
    EXPECT_FALSE(clone->IsEnabled()) << "the walk still has time left";
    // The walk ends at 1.0, so this step is the first to find the layer idle. The same update must
    // start the clone and take its entry off the queue.
    m_Animation->UpdateAnimation(1.01);
    EXPECT_TRUE(clone->IsEnabled()) << "the walk ran out";
    EXPECT_EQ(0u, m_Animation->GetQueuedCount());
    // Counts the clone's time from its start, so the step to 2.2 covers 1.19 s and passes the end
    // of its one-second clip.
    clone->SetLastGlobalTime(1.01);
    m_Animation->UpdateAnimation(2.2);
    m_Animation->UpdateAnimation(2.3);
    // Looked up by name because `clone` points to a deleted state by now and must not be read.
    EXPECT_EQ(nullptr, m_Animation->GetState("Wave - Queued Clone")) << "deleted after it stopped";
}

TEST_F(AnimationPlaybackTest, ACrossFadeOfAtMostAMillisecondSwitchesAndALongerOneFades)
{
    PositionClip("A", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, kWrapLoop);
    PositionClip("B", Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, kWrapLoop);
    ASSERT_TRUE(m_Animation->Play("A", Animation::kPlaySameLayer));
    // One millisecond exactly still counts as a switch: A stops at once and B gets full weight
    // without a fade. The 0.0011 s call further down is just over that limit, so there A fades in
    // while B stays enabled to fade out.
    m_Animation->CrossFade(State("B"), 0.001f, Animation::kPlaySameLayer, true);
    EXPECT_FALSE(State("A").IsEnabled());
    EXPECT_EQ(1.0f, State("B").GetWeight());
    EXPECT_FALSE(State("B").IsFading());
    m_Animation->CrossFade(State("A"), 0.0011f, Animation::kPlaySameLayer, true);
    EXPECT_TRUE(State("A").IsFading());
    EXPECT_TRUE(State("B").IsEnabled()) << "fading out, not stopped";
}

TEST_F(AnimationPlaybackTest, AZeroLengthClipInASyncedLayerKeepsItsTimeAtTheStart)
{
    // With length 0 the helper adds a single key with zero slopes, so the clip has one pose and no
    // time span.
    PositionClip("Still", Vector3f(1, 2, 3), Vector3f(1, 2, 3), 0.0f, kWrapLoop);
    AnimationState& still = State("Still");
    ASSERT_TRUE(m_Animation->Play("Still", Animation::kPlaySameLayer));
    m_Animation->AddSyncedLayer(0);
    still.SetLastGlobalTime(0.0);
    m_Animation->UpdateAnimation(0.7);
    // A NaN here could come from dividing by the clip's length while syncing the layer. Once
    // stored in the state it would carry over into every later step, so both the raw and the
    // wrapped time are checked.
    EXPECT_FALSE(std::isnan(still.GetTime()));
    EXPECT_FALSE(std::isnan(still.GetWrappedTime()));
    EXPECT_EQ(0.0f, still.GetWrappedTime());
    ExpectNear(Vector3f(1, 2, 3), m_Transform->GetLocalPosition());
}

TEST_F(AnimationPlaybackTest, ADestroyedTargetIsRebound)
{
    GameObject* child = CreateGameObject("Arm", "Transform", nullptr);
    child->QueryComponent<Transform>()->SetParent(m_Transform, false);
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("Swing");
    clip->SetLegacy(true);
    Vector3Curve curve;
    curve.path = "Arm";
    curve.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 7, 0)));
    curve.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 7, 0)));
    clip->GetPositionCurves().push_back(curve);
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    m_Clips.push_back(clip);
    m_Animation->AddClip(clip);
    ASSERT_TRUE(m_Animation->Play("Swing", Animation::kPlaySameLayer));
    // The first sample binds the curve to the arm and writes through that record. The destruction
    // below leaves the record pointing at a dead object, which the next sample must notice before
    // it writes.
    m_Animation->SampleAnimation();
    ExpectNear(Vector3f(0, 7, 0), child->QueryComponent<Transform>()->GetLocalPosition());
    ASSERT_EQ(1u, m_Animation->GetAnimatedRoots().size());
    DestroyObjectHighLevel(child);
    m_Animation->SampleAnimation();
    // The clip still has its curve, so the record stays in the list and only its kind changes to
    // the unbound one.
    ASSERT_EQ(1u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(0, m_Animation->GetBoundCurves()[0].kind) << "rebound without the arm";
}

// The step looks the bound targets up again only after some object has been destroyed: frames
// in which none was skip the check, the destruction of an object that is no target keeps the
// bindings, and a target destroyed after any number of such frames is still noticed before
// anything is written through its record.
TEST_F(AnimationPlaybackTest, ATargetDestroyedAfterUncheckedFramesIsStillRebound)
{
    GameObject& arm = Child("Arm");
    GameObject& leg = Child("Leg");
    AnimationClip& clip = NewClip("Walk", kWrapLoop);
    for (const char* path : {"Arm", "Leg"})
    {
        Vector3Curve curve;
        curve.path = path;
        // A straight line: y = 4 t.
        KeyframeTpl<Vector3f> first(0.0f, Vector3f(0, 0, 0));
        KeyframeTpl<Vector3f> last(1.0f, Vector3f(0, 4, 0));
        first.outSlope = last.inSlope = Vector3f(0, 4, 0);
        curve.curve.AddKey(first);
        curve.curve.AddKey(last);
        clip.GetPositionCurves().push_back(curve);
    }
    Attach(clip);
    ASSERT_TRUE(m_Animation->Play("Walk", Animation::kPlaySameLayer));
    State("Walk").SetLastGlobalTime(0.0);
    // Stays valid through the whole test, since the leg is destroyed only with the root in
    // TearDown.
    Transform& legTransform = *leg.QueryComponent<Transform>();
    double time = 0.0;
    // Ten steps of 0.05 s reach time 0.5, so y = 4 * 0.5 = 2. No object is destroyed in these
    // frames.
    for (int frame = 0; frame < 10; ++frame)
        m_Animation->UpdateAnimation(time += 0.05);
    ExpectNear(Vector3f(0, 2, 0), legTransform.GetLocalPosition());
    ASSERT_EQ(2u, m_Animation->GetBoundCurves().size());

    GameObject* bystander = CreateGameObject("Bystander", "Transform", nullptr);
    // Destroying any object makes the next step check its targets. Both are still alive, so the
    // records keep their kind, and at time 0.55 the leg reaches y = 2.2.
    DestroyObjectHighLevel(bystander);
    m_Animation->UpdateAnimation(time += 0.05);
    ASSERT_EQ(2u, m_Animation->GetBoundCurves().size());
    for (const BoundCurve& record : m_Animation->GetBoundCurves())
        EXPECT_EQ(kBindTransformPosition, record.kind) << "a bystander's end unbinds nothing";
    ExpectNear(Vector3f(0, 2.2f, 0), legTransform.GetLocalPosition());
    for (int frame = 0; frame < 5; ++frame)
        m_Animation->UpdateAnimation(time += 0.05);

    // `arm` must not be used after this line. Five more steps have brought the time to 0.80, and
    // the step that follows has to unbind the arm and still move the leg in the same update: y = 4
    // * 0.85 = 3.4.
    DestroyObjectHighLevel(&arm);
    m_Animation->UpdateAnimation(time += 0.05);
    const dynamic_array<BoundCurve>& bound = m_Animation->GetBoundCurves();
    ASSERT_EQ(2u, bound.size());
    int unbound = 0;
    for (const BoundCurve& record : bound)
    {
        // Either record may come first, so the loop counts the unbound one and expects the other
        // to point at the leg.
        if (record.kind == kBindUnbound)
            ++unbound;
        else
            EXPECT_EQ(&legTransform, record.targetObject);
    }
    EXPECT_EQ(1, unbound) << "rebound without the arm";
    ExpectNear(Vector3f(0, 3.4f, 0), legTransform.GetLocalPosition());
}

TEST_F(AnimationPlaybackTest, MaterialAttributesBindByTheTable)
{
    GameObject* body = CreateGameObject("Body", "Transform", "MeshRenderer", nullptr);
    struct Case
    {
        const char* attribute;
        bool resolves;
        int kind;
        int component;
        intptr_t slot;
    };
    // A colour suffix is either one letter or a run such as "xyz", which starts at component 0,
    // while "rx" and "red" are refused. A leading "[2]." picks material slot 2, and without its
    // dot the name does not resolve. In the scale and offset vector, scale.y is component 1 and
    // offset.x is component 2.
    const Case cases[] = {
        {"_Color.r", true, kBindMaterialVector, 0, 0},
        {"_Color.rx", false, 0, 0, 0},
        {"_Color.red", false, 0, 0, 0},
        {"_Color.x", true, kBindMaterialVector, 0, 0},
        {"_Color.xyz", true, kBindMaterialVector, 0, 0},
        {"_Color.a", true, kBindMaterialVector, 3, 0},
        {"[2]._Glossiness", true, kBindMaterialFloat, 0, 2},
        {"[2]_Glossiness", false, 0, 0, 0},
        {"_MainTex.scale.y", true, kBindMaterialScaleOffset, 1, 0},
        {"_MainTex.offset.x", true, kBindMaterialScaleOffset, 2, 0},
    };
    Component* renderer = body->QueryComponentByType(TypeOf<Renderer>());
    ASSERT_NE(renderer, nullptr);
    for (const Case& c : cases)
    {
        // A fresh record for each case, so no kind or slot from an earlier attribute can carry
        // over.
        BoundCurve bound;
        const bool resolved = AnimationBinder::ResolveTarget(TypeOf<Material>(), *renderer, c.attribute, bound);
        EXPECT_EQ(c.resolves, resolved) << c.attribute;
        if (!resolved)
            continue;
        // The kind field packs two values: the low five bits tell what is bound and the top three
        // bits hold the component.
        EXPECT_EQ(c.kind, bound.kind & 0x1F) << c.attribute;
        // Shifting as unsigned keeps the sign bit from spreading into the result. For "_Color.a"
        // the top bits are 3 << 29 = 0x60000000, and shifting back gives 3.
        EXPECT_EQ(c.component, static_cast<int>(static_cast<uint32_t>(bound.kind) >> 29)) << c.attribute;
        // For material bindings the address field holds the slot number itself and not a pointer,
        // so it must never be dereferenced.
        EXPECT_EQ(c.slot, reinterpret_cast<intptr_t>(bound.targetAddress)) << c.attribute;
    }
    // A slot beyond the renderer's materials writes nothing.
    BoundCurve beyond;
    // Resolving does not compare the slot with the renderer's material count, so the name binds
    // successfully. The limit is applied at write time, where the false result tells that nothing
    // was written.
    ASSERT_TRUE(AnimationBinder::ResolveTarget(TypeOf<Material>(), *renderer, "[3]._Glossiness", beyond));
    EXPECT_FALSE(AnimationBinder::ApplyMaterialValue(beyond, 1.0f));
    // The body was never parented to the root, so TearDown would not remove it.
    DestroyObjectHighLevel(body);
}

// The binder's own search of stored fields: a Transform's other attributes and a GameObject's
// bind only a float, bool or int field kept in the object (never a transform channel's staging
// copy, an unsigned or string field); the same search finds such fields of any class, and a
// value written through the record lands in the object.
TEST_F(AnimationPlaybackTest, StoredFieldsBindByTheirTypeAndOffset)
{
    BoundCurve bound;
    for (const char* attribute :
         {"m_LocalPosition.x", "m_LocalScale.y", "m_LocalRotation.w", "m_Children", "m_Nothing", ""})
        EXPECT_FALSE(AnimationBinder::ResolveTarget(TypeOf<Transform>(), *m_Transform, attribute, bound))
            << attribute;
    for (const char* attribute : {"m_Layer", "m_Tag", "m_Name", "m_Name.x", "m_Component"})
        EXPECT_FALSE(AnimationBinder::ResolveTarget(TypeOf<GameObject>(), *m_Root, attribute, bound)) << attribute;
    // The active flag gets a kind of its own instead of the plain bool kind used for other stored
    // fields.
    ASSERT_TRUE(AnimationBinder::ResolveTarget(TypeOf<GameObject>(), *m_Root, "m_IsActive", bound));
    EXPECT_EQ(bound.kind, kBindGameObjectActive);

    const struct
    {
        // Values always arrive as floats and are converted by the record's kind: 2.0 becomes the
        // int that GetWrapMode returns as kWrapLoop, and 0.0 becomes false.
        const char* attribute;
        int32_t kind;
        float value;
    } fields[] = {
        {"m_WrapMode", kBindInt, 2.0f}, {"m_PlayAutomatically", kBindBool, 0.0f}, {"m_Enabled", kBindBool, 1.0f}};
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.attribute);
        BoundCurve record;
        ASSERT_TRUE(AnimationBinder::ResolveStoredField(*m_Animation, field.attribute, record));
        EXPECT_EQ(record.kind, field.kind);
        EXPECT_EQ(record.targetObject, m_Animation);
        GenericAnimationBindingCache::SetValue(record, field.value);
    }
    EXPECT_EQ(m_Animation->GetWrapMode(), kWrapLoop);
    EXPECT_FALSE(m_Animation->GetPlayAutomatically());
    BoundCurve none;
    // The clip list is not a single float, bool or int, and an int field has no component to pick
    // with ".x", so both names are refused.
    EXPECT_FALSE(AnimationBinder::ResolveStoredField(*m_Animation, "m_Animations", none));
    EXPECT_FALSE(AnimationBinder::ResolveStoredField(*m_Animation, "m_WrapMode.x", none));
}

TEST_F(AnimationPlaybackTest, KeyHashesAvoidTheValuesThatMeanNotComputed)
{
    CurveKey key;
    key.path = "Body/Turret";
    key.attribute = "m_LocalPosition";
    const uint32_t hash = AnimationBinder::ComputeCurveKeyHash(key);
    EXPECT_GE(hash, 2u);
    // The hash is both returned and stored in the key.
    EXPECT_EQ(hash, key.hash);
    CurveKeyLookup lookup;
    key.type = TypeOf<Transform>();
    EXPECT_EQ(0, AnimationBinder::InsertCurveKey(lookup, key));
    CurveKey other = key;
    other.attribute = "m_LocalScale";
    // The copy brought along the hash of the first key, which no longer fits once the attribute
    // has changed, so it is computed again before the insertion.
    AnimationBinder::ComputeCurveKeyHash(other);
    EXPECT_EQ(1, AnimationBinder::InsertCurveKey(lookup, other));
    // Inserting returns the key's index: 0 for the first, 1 for the second, and the old index with
    // no new entry for a key already there.
    EXPECT_EQ(0, AnimationBinder::InsertCurveKey(lookup, key)) << "a known key keeps its index";
}

// The module installs a network state provider: it builds the states before counting them, copies
// out each state's enabled flag, weight and time, applies such records back, and never touches
// more states than the component has.
TEST_F(AnimationPlaybackTest, TheNetworkProviderCopiesStatesOutAndBackIn)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    PositionClip("Walk", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 2.0f, kWrapLoop);
    PositionClip("Idle", Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1.0f, kWrapLoop);
    ASSERT_EQ(provider->GetNetworkAnimationStateCount(*m_Animation), 2);
    State("Walk").SetEnabled(true);
    State("Walk").SetWeight(0.25f);
    State("Walk").SetTime(1.5);

    AnimationStateForNetwork out[3];
    // A marker in the slot after the two states: the call is told there is room for 3 records but
    // may fill only 2.
    out[2].m_Weight = 7.0f;
    provider->RetrieveNetworkAnimationState(*m_Animation, out, 3);
    EXPECT_TRUE(out[0].m_Enabled);
    EXPECT_FLOAT_EQ(out[0].m_Weight, 0.25f);
    EXPECT_FLOAT_EQ(out[0].m_Time, 1.5f);
    EXPECT_FALSE(out[1].m_Enabled);
    EXPECT_FLOAT_EQ(out[2].m_Weight, 7.0f); // past the states: untouched

    AnimationStateForNetwork in[3];
    // The fields are enabled, weight and time, and records are matched to states by position: Walk
    // first, Idle second. The third record has no state to go to.
    in[0] = {false, 0.0f, 0.0f};
    in[1] = {true, 0.75f, 0.5f};
    provider->SendNetworkAnimationState(*m_Animation, in, 3);
    EXPECT_FALSE(State("Walk").IsEnabled());
    EXPECT_TRUE(State("Idle").IsEnabled());
    EXPECT_FLOAT_EQ(State("Idle").GetWeight(), 0.75f);
    EXPECT_DOUBLE_EQ(State("Idle").GetTime(), 0.5);
    // A negative count and a null buffer must both be tolerated, and neither may change the
    // states, which the pose check below relies on.
    provider->SendNetworkAnimationState(*m_Animation, in, -1);
    provider->RetrieveNetworkAnimationState(*m_Animation, nullptr, 2);
    // The idle clip sampled at its time: the written pose follows the applied records.
    m_Animation->SampleAnimation();
    // Walk is disabled, so Idle alone supplies the pose. Its weight of 0.75 is normalised to 1,
    // and time 0.5 on the line from 0 to 1 gives y = 0.5.
    EXPECT_NEAR(m_Transform->GetLocalPosition().y, 0.5f, 1e-4f);
}

// Version 2 data kept a visibility switch, "m_AnimateOnlyIfVisible", in place of the culling type:
// read as that version it gives culling by renderers when set; in newer data the field means
// nothing and the culling type stays as it was.
TEST_F(AnimationPlaybackTest, VersionTwoVisibilitySwitchReadsAsTheCullingType)
{
    for (const auto& [version, visible, expected] :
         {std::tuple<int16_t, int32_t, int>{2, 1, Animation::kCullByRenderers}, {2, 0, Animation::kCullNever},
          {3, 1, Animation::kCullNever}})
    {
        SCOPED_TRACE(testing::Message() << "version " << version << ", visible " << visible);
        const uint32_t flags = kTransferNoHierarchyLinks;
        // The switch has no field of its own to write, so its value goes into the data through the
        // culling type, whose node is relabelled below.
        m_Animation->SetCullingType(visible);
        TypeTree tree;
        // The tree and the data come from the same object with the same flags, so the tree
        // describes exactly the bytes that are written.
        TypeTreeGenerate generate(tree, flags);
        m_Animation->VirtualTransfer(generate);
        BinaryWrite writer(flags);
        m_Animation->VirtualTransfer(writer);
        // The old layout: the culling type's place holds the one-byte switch.
        const int field = tree.FindChild(0, "m_CullingType");
        ASSERT_NE(field, TypeTree::kNone);
        tree.SetFieldName(field, "m_AnimateOnlyIfVisible");
        tree.SetTypeName(field, "bool");
        tree.GetNode(field).m_ByteSize = 1;
        // The version on the root node decides how the renamed field is treated, so the same
        // layout can be read as version 2 or as version 3.
        tree.GetNode(0).m_Version = version;

        GameObject* other = CreateGameObject("Read", "Transform", "Animation", nullptr);
        Animation* read = other->QueryComponent<Animation>();
        // For version 2 the reader starts from the opposite value, so a switch that was ignored
        // would fail the check. For version 3 it starts from the expected value, and the 1 in the
        // data must not change it.
        read->SetCullingType(version == 2 ? 1 - visible : Animation::kCullNever);
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), flags);
        read->VirtualTransfer(reader);
        EXPECT_EQ(read->GetCullingType(), expected);
        DestroyObjectHighLevel(other);
    }
}
