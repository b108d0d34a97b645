// The tree wind simulation and its manager: curve lookup, response times, direction and strength
// changes, phases, rest outputs, gusts from the fixed generator, and the manager turning the wind
// zones into marked winds' directions and strengths.
#include <gtest/gtest.h>
#include <cmath>
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Absolute tolerance for values that go through several rounded steps, such as a normalised
// direction or a curve read at 9 × 1/9.
constexpr float kTreeWindTolerance = 1e-5f;

// Puts the samples on a straight line, so a blend is easy to work out: with first 0 and step 2,
// strength 0.5 reads position 4.5 and gives 9. A step of 0 gives the same value at every strength.
void Fill(TreeWindCurve& curve, float first, float step)
{
    for (int i = 0; i < kTreeWindCurveSamples; ++i)
        curve[i] = first + step * static_cast<float>(i);
}

TEST(TreeWind, CurvesBlendTheTwoSamplesAroundNineTimesTheStrength)
{
    TreeWindCurve curve;
    Fill(curve, 10.0f, 1.0f); // 10, 11, .. 19
    struct Case
    {
        float strength, expected;
    };
    // Strength 0.5 falls at position 4.5, between 14 and 15. Strength 1 lands on the last sample;
    // 1.5 and -0.5 stay on the end samples instead of reading outside the array.
    const Case cases[] = {{0.0f, 10.0f}, {0.5f, 14.5f}, {1.0f, 19.0f}, {1.5f, 19.0f}, {-0.5f, 10.0f}, {1.0f / 9.0f, 11.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateTreeWindCurve(curve, c.strength), c.expected, kTreeWindTolerance) << c.strength;
}

TEST(TreeWind, TheGustGeneratorRepeatsItsSequenceFromTheFixedStart)
{
    // The generator belongs to the whole process and other tests may have drawn from it, so the
    // expected values hold only straight after a reset.
    ResetTreeWindRandom();
    EXPECT_FLOAT_EQ(NextTreeWindRandom(), 0.58413965f);
    EXPECT_FLOAT_EQ(NextTreeWindRandom(), 0.58408242f);
    EXPECT_FLOAT_EQ(NextTreeWindRandom(), 0.67360693f);
    ResetTreeWindRandom();
    EXPECT_FLOAT_EQ(NextTreeWindRandom(), 0.58413965f);
}

TEST(TreeWind, WithoutResponseTimeANewDirectionAndStrengthApplyAtOnce)
{
    TreeWindState state;
    state.gustsEnabled = false;
    Advance(state, true, 5.0);
    SetDirectionAndStrength(state, Vector3f(0.0f, 0.0f, 1.0f), 0.7f);
    // The same time again: the step is 0, yet the change is complete, because a response time of 0
    // makes its start and end equal and Progress then returns 1.
    Advance(state, true, 5.0);
    EXPECT_EQ(state.currentDirection, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(state.currentStrength, 0.7f);
    EXPECT_EQ(state.outputs[kTreeWindVector], Vector4f(0.0f, 0.0f, 1.0f, 0.7f));
}

TEST(TreeWind, ChangesTakeTheirResponseTimeAndPhasesIntegrateTheirRates)
{
    TreeWindState state;
    state.gustsEnabled = false;
    state.params.directionResponse = 2.0f;
    state.params.strengthResponse = 4.0f;
    // Phase k gets the constant rate k + 1, so a mix-up of phase indices shows in the outputs:
    // after 3 time units phase 1 is 6 and phase 9 is 30.
    for (int k = 0; k < kTreeWindPhaseCount; ++k)
        Fill(state.params.phaseRateCurves[k], static_cast<float>(k + 1), 0.0f);
    Advance(state, true, 0.0); // the first update takes a step of 0
    EXPECT_EQ(state.phases[3], 0.0f);

    SetDirectionAndStrength(state, Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    // A quarter turn takes 2 × 0.5 + 0.5 × 2 × 0.5; a change of 0.5 in strength 4 × 0.5 + 0.5 × 4 × 0.5.
    EXPECT_DOUBLE_EQ(state.directionChangeEnd, 1.5);
    EXPECT_DOUBLE_EQ(state.strengthChangeEnd, 3.0);
    EXPECT_NEAR(state.halfwayDirection.x, std::sqrt(0.5f), kTreeWindTolerance);
    EXPECT_NEAR(state.halfwayDirection.z, std::sqrt(0.5f), kTreeWindTolerance);

    // The turn ends exactly here while the strength is only half-way through its 3 units: the two
    // changes run on separate clocks.
    Advance(state, true, 1.5);
    EXPECT_NEAR(state.currentDirection.z, 1.0f, kTreeWindTolerance);
    EXPECT_NEAR(state.currentStrength, 0.25f, kTreeWindTolerance); // half-way: smoothstep 0.5
    for (int k = 0; k < kTreeWindPhaseCount; ++k)
    {
        EXPECT_FLOAT_EQ(state.phaseIncrements[k], 1.5f * static_cast<float>(k + 1)) << k;
        EXPECT_FLOAT_EQ(state.phases[k], 1.5f * static_cast<float>(k + 1)) << k;
    }
    Advance(state, true, 3.0);
    EXPECT_FLOAT_EQ(state.currentStrength, 0.5f);
    // 1.5 from the previous step plus 1.5 from this one: phases accumulate, while phaseIncrements
    // holds just the latest step.
    EXPECT_FLOAT_EQ(state.phases[0], 3.0f);
    EXPECT_FLOAT_EQ(state.outputs[kTreeWindGlobal].x, 3.0f);
    EXPECT_FLOAT_EQ(state.outputs[kTreeWindBranch].x, 6.0f);
    EXPECT_FLOAT_EQ(state.outputs[kTreeWindFrondRipple].x, 30.0f);
}

TEST(TreeWind, OutputsCarryTheCurvesAtTheStrengthAndTheBranchAnchor)
{
    TreeWindState state;
    state.gustsEnabled = false;
    TreeWindParameters& p = state.params;
    Fill(p.globalCurve, 0.0f, 1.0f);
    Fill(p.branch1AdherenceCurve, 0.0f, 2.0f);
    Fill(p.branch2AdherenceCurve, 0.0f, 2.0f);
    // Phase 5 is the one whose rate divides the leaf-1 twitch throttle: 10 × 0.5 / 2 = 2.5. Phase
    // 8, its leaf-2 counterpart, keeps a zero curve.
    Fill(p.phaseRateCurves[5], 2.0f, 0.0f);
    p.leaf1.twitchThrottle = 0.5f;
    p.globalDivisor = 4.0f;
    p.globalScalar = 0.3f;
    p.anchorScale = 3.0f;
    p.anchorDistanceScale = 2.0f;
    p.anchorPosition[1] = 1.0f;
    p.options[3] = 1; // branch-1 adherence scaled by the anchor scale, branch 2 not
    // The direction already is the target, so only the strength changes. With no response time it
    // is 0.5 after the next Advance, and the curves are read at position 4.5.
    SetDirectionAndStrength(state, Vector3f(1.0f, 0.0f, 0.0f), 0.5f);
    Advance(state, true, 1.0);
    const Vector4f* out = state.outputs;
    EXPECT_NEAR(out[kTreeWindGlobal].y, 4.5f, kTreeWindTolerance);
    EXPECT_FLOAT_EQ(out[kTreeWindGlobal].z, 0.25f);
    EXPECT_FLOAT_EQ(out[kTreeWindGlobal].w, 0.3f);
    EXPECT_NEAR(out[kTreeWindBranchAdherences].y, 9.0f * 3.0f, kTreeWindTolerance);
    EXPECT_NEAR(out[kTreeWindBranchAdherences].z, 9.0f, kTreeWindTolerance);
    EXPECT_NEAR(out[kTreeWindLeaf1Twitch].y, 10.0f * 0.5f / 2.0f, kTreeWindTolerance);
    EXPECT_EQ(out[kTreeWindLeaf2Twitch].y, 0.0f); // a rate of 0 gives no twitch
    // Anchor: (0, 1, 0) + (1, 0, 0) × 3 × 2 = (6, 1, 0).
    const float length = std::sqrt(37.0f);
    EXPECT_NEAR(out[kTreeWindBranchAnchor].x, 6.0f / length, kTreeWindTolerance);
    EXPECT_NEAR(out[kTreeWindBranchAnchor].y, 1.0f / length, kTreeWindTolerance);
    EXPECT_NEAR(out[kTreeWindBranchAnchor].w, length, kTreeWindTolerance);
}

TEST(TreeWind, ADisabledWindWritesTheRestOutputs)
{
    TreeWindState state;
    // A marker in a component that neither the rest outputs nor a normal update write; it has to
    // survive.
    state.outputs[kTreeWindLeaf1Ripple].w = 7.0f;
    Advance(state, false, 2.0);
    EXPECT_EQ(state.outputs[kTreeWindVector], Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(state.outputs[kTreeWindGlobal], Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(state.outputs[kTreeWindLeaf1Ripple], Vector4f(0.0f, 0.0f, 1.0f, 7.0f));
    EXPECT_EQ(state.outputs[kTreeWindFrondRipple], Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    // The time moves on while the wind is disabled, so enabling it later does not produce one step
    // as long as the whole pause.
    EXPECT_EQ(state.lastTime, 2.0);
}

TEST(TreeWind, GustsStartRiseAndRepeatFromTheSameGeneratorState)
{
    // Each run begins with a new state, so only the generator could make two runs differ. The
    // first Advance has a step of 0 and starts no gust. The second does: 1e6 × 0.1 × 0.01 = 1000,
    // against at most 0.1 on the side of the draw.
    auto run = [] {
        TreeWindState state;
        TreeWindParameters& p = state.params;
        p.strengthResponse = 1.0f;
        p.gustFrequency = 1e6f; // a gust starts at the first chance
        // Equal bounds make the strength independent of the draw. The rise and fall times still
        // depend on it, which gives the comparison of the two runs its meaning.
        p.gustStrengthMin = 0.4f;
        p.gustStrengthMax = 0.4f;
        p.gustDurationMin = p.gustDurationMax = 1.0f;
        p.gustRiseScalar = p.gustFallScalar = 1.0f;
        Advance(state, true, 0.0);
        Advance(state, true, 0.1);
        return state;
    };
    ResetTreeWindRandom();
    const TreeWindState first = run();
    EXPECT_NEAR(first.gustTarget, 0.4, 1e-7);
    EXPECT_DOUBLE_EQ(first.gustStart, 0.1);
    EXPECT_GT(first.gustRiseEnd, first.gustStart);
    // At its first moment the logistic curve gives about 0.0025, so the gust is about 0.0025 × 0.4
    // = 0.001: small, but not 0.
    EXPECT_GT(first.currentGust, 0.0f);
    EXPECT_LT(first.currentGust, 0.01f); // the rise starts slowly
    ResetTreeWindRandom();
    const TreeWindState second = run();
    EXPECT_EQ(first.gustRiseEnd, second.gustRiseEnd);
    EXPECT_EQ(first.gustFallEnd, second.gustFallEnd);
    EXPECT_EQ(first.currentGust, second.currentGust);
}

// The zone is held in a member so that TearDown destroys it even when an ASSERT leaves the test
// early.
class TreeWindManagerTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        if (m_Zone != nullptr)
            DestroyObjectHighLevel(m_Zone);
    }
    GameObject* m_Zone = nullptr;
};

TEST_F(TreeWindManagerTest, MarkedWindsTakeTheZonesWindAndOthersOnlyTheTime)
{
    SpeedTreeWindManager& manager = GetSpeedTreeWindManager();
    EXPECT_EQ(GetOptionalModuleHook(kHookUpdateTreeWind) != nullptr, true);
    m_Zone = CreateGameObject("Breeze", "Transform", nullptr);
    auto* zone = static_cast<WindZone*>(AddComponent(*m_Zone, TypeOf<WindZone>()));
    zone->SetWindMain(0.8f);

    TreeWindState global;
    // With gusts on, a random gust could add to the strength and the exact comparisons below would
    // not hold.
    global.gustsEnabled = false;
    TreeWindState idle;
    manager.AddGlobalWind(&global);
    manager.AddGlobalWind(&idle);
    LocalWind* local = manager.CreateLocalWind(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    ASSERT_NE(local, nullptr);
    local->state.gustsEnabled = false;
    // idle is registered but not marked, which makes it the control case.
    manager.MarkForUpdate(&global);
    manager.MarkForUpdate(&local->state);
    manager.Update(1.0f);
    manager.Update(2.0f);

    EXPECT_NEAR(manager.GetGlobalWind().z, 0.8f, kTreeWindTolerance);
    // The zone's wind of 0.8 is split into a unit direction and a strength. The response times are
    // 0, so both apply without delay.
    EXPECT_EQ(global.outputs[kTreeWindVector], Vector4f(0.0f, 0.0f, 1.0f, 0.8f));
    EXPECT_EQ(global.lastTime, 2.0);
    EXPECT_EQ(local->state.outputs[kTreeWindVector], Vector4f(0.0f, 0.0f, 1.0f, 0.8f));
    EXPECT_EQ(idle.lastTime, 2.0);
    // Even a disabled Advance would have written x = 1 here, so all zeros prove that only the time
    // was set.
    EXPECT_EQ(idle.outputs[kTreeWindVector], Vector4f(0.0f, 0.0f, 0.0f, 0.0f)); // never advanced

    // Too little wind keeps the direction and blows with strength 0.
    zone->SetWindMain(0.0f);
    manager.MarkForUpdate(&global);
    manager.Update(3.0f);
    EXPECT_EQ(global.directionTarget, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(global.strengthTarget, 0.0f);

    // The manager works on these two local variables by address, so they have to leave it before
    // they go out of scope.
    manager.RemoveGlobalWind(&global);
    manager.RemoveGlobalWind(&idle);
    manager.DestroyLocalWind(local);
    EXPECT_EQ(manager.GetGlobalWindCount(), 0u);
    EXPECT_EQ(manager.GetLocalWindCount(), 0u);
    EXPECT_EQ(manager.GetLocalWindPool().GetAllocatedCount(), 0);
}
} // namespace
