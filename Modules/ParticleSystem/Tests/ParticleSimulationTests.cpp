// Particle systems on game objects, updated by the update manager's jobs: the play cycle, stop
// and clear, sub-steps and catch-up, start delays, emission and its limits, bounds, the emitter's
// scales, the stored form's conversions, and the sub-emitter job chain.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/ParticleClock.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace particle_test;

// Fixture for the tests that need live systems. It brings up the object model, switches to play
// mode and owns the root objects a test creates. Its helpers build systems whose particles come
// only from what the test asks for, so counts and ages can be worked out by hand.
class ParticleSimulationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The object model comes up before the particle module, and both before the first game
        // object is made. The old play mode is read before it is overwritten, so TearDown can put
        // it back.
        StartObjectModelForTests();
        InitializeParticlesModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        // Only root objects are in the list. A child made by MakeSystem goes away with its parent,
        // so adding it here as well would destroy it twice.
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }

    // A stopped system that emits nothing until a test sets its emission.
    ParticleSystem& MakeSystem(const char* name, Transform* parent = nullptr)
    {
        // The component names are a variable argument list, which the closing nullptr ends.
        GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        // A parented system is not listed for TearDown, so the parent passed in must itself belong
        // to an object in m_Objects or to a descendant of one.
        if (parent != nullptr)
            object->QueryComponent<Transform>()->SetParent(parent);
        else
            m_Objects.push_back(object);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        // With playOnAwake off, a system runs only once a test calls Play or a parent system's
        // schedule starts it.
        system.GetReadOnlyState().playOnAwake = false;
        // A fixed seed instead of an automatic one makes two systems with equal settings draw the
        // same random numbers. The tests that compare a run with its twin value by value depend on
        // it.
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 1234;
        // A rate of zero leaves bursts and direct Emit calls as the only sources of particles,
        // until a test sets another rate.
        system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
        system.GetModules().initial.startSpeed.Reset(kMinMaxStateScalar, 5.0f);
        return system;
    }
    // Writes the first burst slot in place and sets the count to one, so a second call replaces
    // the burst instead of adding one. Fields not named here, such as the burst's time, keep their
    // values. With cycles at 0 and an interval shorter than a sub-step, the step tests get one
    // particle from every sub-step.
    static void Burst(ParticleSystem& system, float count, int32_t cycles = 1, float interval = 0.01f)
    {
        ParticleSystemEmissionData& data = system.GetModules().emission.GetEmissionData();
        data.m_BurstCount = 1;
        data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, count);
        data.m_Bursts[0].cycleCount = cycles;
        data.m_Bursts[0].repeatInterval = interval;
    }
    // Sets one constant lifetime. Ages in the buffer are percentages of it, so a particle aged
    // 0.05 s with a lifetime of 5 s reads as 1.
    static void Lifetime(ParticleSystem& system, float seconds)
    {
        system.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, seconds);
    }
    // One frame of the manager: the begin pass's jobs with this step, then the end pass.
    static void Frame(float dt)
    {
        // Both step arguments get the same value, so the tests need no time manager to supply a
        // step. A test that has to look at the state between the two passes calls them itself
        // instead of using Frame.
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(dt, dt);
        GetParticleUpdateManager().EndUpdateAll();
    }
    // Returns the ages in percent, oldest first, so that a test can match them with the order of
    // births without relying on the order in the buffer. Only the first GetParticleCount entries
    // are copied, because the arrays can hold padding behind the live particles.
    static std::vector<float> Ages(const ParticleSystem& system)
    {
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        std::vector<float> ages(buffer.agePercent.begin(), buffer.agePercent.begin() + buffer.GetParticleCount());
        std::sort(ages.begin(), ages.end(), std::greater<float>());
        return ages;
    }
    // Links sub to owner through an entry whose other fields keep their defaults. Entries made
    // here therefore share one type, which is why the job order tests only have to consider
    // instance IDs. The function does not check for duplicates or cycles, so tests can build both.
    static void AddSubEmitter(ParticleSystem& owner, ParticleSystem& sub)
    {
        SubModule& module = owner.GetModules().sub;
        module.enabled = true;
        SubEmitterData data;
        data.emitter = PPtr<ParticleSystem>(&sub);
        module.subEmitters.push_back(data);
    }

    // Root objects in order of creation, destroyed in TearDown.
    std::vector<GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace

// The argument false keeps Play to this one system; with true it walks the hierarchy. The time has
// to be back at 0 right after the second call, before another frame runs.
TEST_F(ParticleSimulationTest, PlayOnAPlayingSystemRestartsItsCycle)
{
    ParticleSystem& system = MakeSystem("Loop");
    system.Play(false);
    Frame(0.5f);
    EXPECT_NEAR(system.GetRuntimeState().time, 0.5f, 1e-5f);
    system.Play(false);
    EXPECT_EQ(system.GetRuntimeState().time, 0.0f);
    EXPECT_TRUE(system.IsPlaying());
}

// The burst is born within the first 0.05 s and lives 0.5 s, so it dies between 0.5 s and 0.55 s,
// which is frame 11. Until then the system counts as playing though no longer emitting, and the
// stop action must not have run.
TEST_F(ParticleSimulationTest, StopKeepsTheParticlesAndEndsWithTheStopActionOnce)
{
    ParticleSystem& system = MakeSystem("Stopping");
    Burst(system, 30.0f);
    Lifetime(system, 0.5f);
    system.GetReadOnlyState().stopAction = kParticleSystemStopActionDisable;
    system.Play(false);
    Frame(0.05f);
    ASSERT_EQ(system.GetParticleCount(), 30);
    system.Stop(false, ParticleSystem::kStopEmitting);
    EXPECT_EQ(system.GetParticleCount(), 30);
    EXPECT_FALSE(system.IsEmitting());
    EXPECT_TRUE(system.IsPlaying());
    // Starts at 1 for the frame already run above. The limit of 100 ends the loop if the particles
    // never die, and the check on 11 then fails instead of the test hanging.
    int frames = 1;
    while (system.GetParticleCount() > 0 && frames < 100)
    {
        // Checked before each further frame, so a Disable action that came while particles were
        // still alive would show up with its frame number.
        EXPECT_TRUE(system.GetGameObject().IsActive()) << frames;
        Frame(0.05f);
        ++frames;
    }
    // Ended in the end pass of the frame in which its last particle died.
    EXPECT_EQ(frames, 11);
    EXPECT_FALSE(system.GetGameObject().IsActive());
    EXPECT_TRUE(system.IsStopped());
    // An index of -1 means the system is no longer in the manager's list.
    EXPECT_EQ(system.managerIndex, -1);
}

// Clearing takes effect inside the Stop call, but leaving the manager's list waits for the end
// pass. Code that walks the list in between can still meet a stopped system without particles.
TEST_F(ParticleSimulationTest, StopAndClearClearsAtOnceAndEndsAtTheNextEndPass)
{
    ParticleSystem& system = MakeSystem("Cleared");
    Burst(system, 30.0f);
    system.Play(false);
    Frame(0.05f);
    ASSERT_EQ(system.GetParticleCount(), 30);
    system.Stop(false, ParticleSystem::kStopEmittingAndClear);
    EXPECT_EQ(system.GetParticleCount(), 0);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_GE(system.managerIndex, 0) << "still listed until the end pass";
    // The end pass is run alone, with no new jobs scheduled, which is enough to take the system
    // off the list.
    GetParticleUpdateManager().EndUpdateAll();
    EXPECT_EQ(system.managerIndex, -1);
}

TEST_F(ParticleSimulationTest, ABurstDiesOnTheRightFrameTheSameWithAnyWorkerCount)
{
    // Runs twelve frames on a fresh system and records the particle count and all positions after
    // each one. Both runs start from the same seed and settings, so the worker count is the only
    // difference that matters.
    auto run = [this](int workers, std::vector<int>& counts, std::vector<float>& positions) {
        // The worker count holds until the end of this run, so the second run sets its own.
        ScopedTestJobWorkers scoped(workers);
        ParticleSystem& system = MakeSystem(workers == 0 ? "Burst0" : "Burst2");
        Burst(system, 30.0f);
        Lifetime(system, 0.5f);
        system.GetModules().initial.startSpeed.Reset(kMinMaxStateTwoScalars, 4.0f);
        // Reset gave the upper end of 4, and this gives the lower end of 1. Drawn speeds make the
        // comparison cover the random numbers as well as the motion.
        system.GetModules().initial.startSpeed.minScalar = 1.0f;
        system.GetModules().initial.gravityModifier.Reset(kMinMaxStateScalar, 0.5f);
        system.Play(false);
        for (int frame = 0; frame < 12; ++frame)
        {
            Frame(0.05f);
            counts.push_back(system.GetParticleCount());
            const ParticleBuffer& buffer = system.GetParticleBuffer();
            for (int axis = 0; axis < 3; ++axis)
                positions.insert(positions.end(), buffer.position[axis].begin(),
                                 buffer.position[axis].begin() + buffer.GetParticleCount());
        }
    };
    std::vector<int> serialCounts, parallelCounts;
    std::vector<float> serial, parallel;
    run(0, serialCounts, serial);
    run(2, parallelCounts, parallel);
    // Born at the end of the first sub-step, 0.5 s of life: dead in the eleventh frame.
    const std::vector<int> expected = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 0, 0};
    EXPECT_EQ(serialCounts, expected);
    EXPECT_EQ(parallelCounts, expected);
    // The sizes are asserted first because memcmp reads the serial run's length from both arrays.
    // Ten frames with 30 particles and three axes give 900 floats in each.
    ASSERT_EQ(serial.size(), parallel.size());
    // A comparison of bytes allows no tolerance: a sum taken in another order that changed only
    // the last bit would fail here.
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(float)), 0);
}

TEST_F(ParticleSimulationTest, AFrameRunsInSubStepsOfAtMostTheMaximumParticleStep)
{
    // The first limit of 0.1 s comes out as 0.025 s, while 0.02 s is already short enough and
    // stays as it is.
    EXPECT_FLOAT_EQ(ParticleSystem::GetMaxSubStep(false, false, 0.1f), 0.025f);
    EXPECT_FLOAT_EQ(ParticleSystem::GetMaxSubStep(false, false, 0.02f), 0.02f);
    // One particle per sub-step: their ages show the four steps of 0.025 s.
    ParticleSystem& system = MakeSystem("Steps");
    // Each sub-step gives birth to one particle at its end, so the births fall at 0.025, 0.05,
    // 0.075 and 0.1 s. At the end of the frame their ages are 0.075, 0.05, 0.025 and 0 s, or 0.75,
    // 0.5, 0.25 and 0 percent of the 10 s lifetime.
    Burst(system, 1.0f, 0, 0.0001f);
    Lifetime(system, 10.0f);
    system.Play(false);
    Frame(0.1f);
    const std::vector<float> ages = Ages(system);
    ASSERT_EQ(ages.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(ages[i], (0.075f - 0.025f * static_cast<float>(i)) * 10.0f, 1e-3f) << i;
}

// Time beyond the last five seconds is covered in large steps. For 12 s that is seven steps of 1
// s, and for 7 s ten steps of 0.2 s, both leaving 5 s for small steps.
TEST_F(ParticleSimulationTest, LongCatchUpsTakeLargerSubStepsUntilFiveSecondsRemain)
{
    struct Case
    {
        float accumulated;
        float large;
        int largeSteps;
    };
    for (const Case c : {Case{12.0f, 1.0f, 7}, Case{7.0f, 0.2f, 10}})
    {
        ParticleSystem& system = MakeSystem("CatchUp");
        Burst(system, 1.0f, 0, 0.0001f);
        // A lifetime of 100 s makes an age in percent equal to the age in seconds, so the buffer's
        // values can be compared directly. It also outlasts the catch-up, so no birth is lost
        // before the ages are read.
        Lifetime(system, 100.0f);
        // Small steps over five seconds give birth to many particles. The limit is raised so that
        // it cannot hold back births and hide steps from the count.
        system.GetModules().initial.maxNumParticles = 10000;
        // A cycle longer than the catch-up, so that no step wraps (a wrapped step starts the
        // next cycle's burst one step later).
        system.GetReadOnlyState().lengthInSec = 100.0f;
        system.Play(false);
        Frame(c.accumulated);
        // The oldest particles were born at the ends of the large steps.
        const std::vector<float> ages = Ages(system);
        // One particle more than the large steps must exist, since the check after the loop reads
        // the first birth that followed them.
        ASSERT_GT(ages.size(), static_cast<size_t>(c.largeSteps)) << c.accumulated;
        for (int i = 0; i < c.largeSteps; ++i)
            EXPECT_NEAR(ages[static_cast<size_t>(i)], c.accumulated - c.large * static_cast<float>(i + 1), 1e-3f)
                << c.accumulated << " step " << i;
        // After the last large step exactly 5 s remain. The next particle must be younger than
        // that by more than 0.01 s but is otherwise free, so the test does not fix the size of the
        // small steps.
        EXPECT_LT(ages[static_cast<size_t>(c.largeSteps)], 5.0f - 0.01f);
        // The system stays alive until TearDown, so it is stopped and cleared here to keep it from
        // running on in the next case's frame.
        system.Stop(false, ParticleSystem::kStopEmittingAndClear);
    }
}

// Five frames of 0.1 s use up the delay of 0.5 s, and the cycle's time must stay at 0 through
// them. The sixth frame is the first to emit: 100 a second over 0.1 s gives 10 particles.
TEST_F(ParticleSimulationTest, AStartDelayEmitsNothingWhileItLasts)
{
    ParticleSystem& system = MakeSystem("Delayed");
    system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 100.0f);
    system.GetReadOnlyState().startDelay.Reset(kMinMaxStateScalar, 0.5f);
    system.Play(false);
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.1f);
        EXPECT_EQ(system.GetParticleCount(), 0) << frame;
        EXPECT_NEAR(system.GetRuntimeState().time, 0.0f, 1e-6f) << frame;
    }
    Frame(0.1f);
    // One particle either way is allowed, because adding 0.1 five times in floats need not end
    // exactly on the delay.
    EXPECT_NEAR(system.GetParticleCount(), 10, 1);
}

// The limit applies to the live count, not to single calls: with 98 of 100 alive, a request for 5
// yields 2, and the next one yields none.
TEST_F(ParticleSimulationTest, EmissionGrantsOnlyWhatTheLimitLeaves)
{
    ParticleSystem& system = MakeSystem("Limited");
    system.GetModules().initial.maxNumParticles = 100;
    system.Emit(98);
    ASSERT_EQ(system.GetParticleCount(), 98);
    ParticleBuffer& buffer = system.GetParticleBuffer();
    // Both variables are passed by reference. The call cuts asked from 5 to the 2 that still fit
    // and stores the count from before the call, 98, in old.
    size_t asked = 5, old = 0;
    const size_t start = ParticleSystem::ReserveNewParticles(system, buffer, asked, old);
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(old, 98u);
    // The direct reservation is taken back, so that the Emit below starts from 98 particles again
    // and meets the limit by itself.
    buffer.Resize(98);
    system.Emit(5);
    EXPECT_EQ(system.GetParticleCount(), 100);
    system.Emit(5);
    EXPECT_EQ(system.GetParticleCount(), 100);
}

TEST_F(ParticleSimulationTest, RateParticlesAreSpreadOverTheStep)
{
    ParticleSystem& system = MakeSystem("Spread");
    Lifetime(system, 5.0f);
    // The carry and spacing below are written by hand into the running state, so the system is
    // started before they are set.
    system.EnsureStarted();
    ParticleRuntimeState& state = system.GetRuntimeState();
    // What counting a rate of 10 over 0.25 s leaves: carry 0.5, spacing 0.4.
    state.emission.carry = 0.5f;
    state.emission.spacing = 0.4f;
    // This job is made by hand and never reaches the manager, so the test also has to destroy it.
    ParticleUpdateJob* job = ParticleUpdateJob::Create(system, 0, 0.25f);
    // Two of the three particles come from the rate and the third from a burst. That is why the
    // first two get their own share of the step and the last one practically none.
    ParticleSystem::EmitParticles(*job, system.GetParticleBuffer(), 2, 3, 0.25f, 0.25f, 0.0f);
    ParticleUpdateJob::Destroy(job);
    ASSERT_EQ(system.GetParticleCount(), 3);
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    // The age of each is its share of the step: 0.25 s x fraction x 100 / 5 s.
    EXPECT_NEAR(buffer.agePercent[0], 0.25f * 0.2f * 20.0f, 1e-5f);
    // The first fraction is the carry times the spacing, 0.5 x 0.4 = 0.2, and the next lies one
    // spacing further on, at 0.6. The two particles are thus 0.05 s and 0.15 s old, which is 1 and
    // 3 percent of their 5 s.
    EXPECT_NEAR(buffer.agePercent[1], 0.25f * 0.6f * 20.0f, 1e-5f);
    EXPECT_NEAR(buffer.agePercent[2], 0.25f * 0.000001f * 20.0f, 1e-6f) << "a burst particle is born at the end";
}

// The tail's length is speed times velocityScale plus size times lengthScale: 10 x 0.5 + 1 x 2 =
// 7. It points against the velocity, so only the lower z bound moves.
TEST_F(ParticleSimulationTest, AStretchedParticlesTailIsInTheBounds)
{
    ParticleSystem& system = MakeSystem("Stretched");
    system.Emit(1);
    // Settings changed since the restart: the box comes from the particles, not the settings.
    system.GetRuntimeState().settingsDirty = true;
    ParticleBuffer& buffer = system.GetParticleBuffer();
    for (int axis = 0; axis < 3; ++axis)
    {
        buffer.position[axis][0] = 0.0f;
        buffer.velocity[axis][0] = axis == 2 ? 10.0f : 0.0f;
    }
    buffer.startSize[0][0] = 1.0f;
    ParticleRendererBoundsSettings renderer;
    renderer.renderMode = 1;
    renderer.velocityScale = 0.5f;
    renderer.lengthScale = 2.0f;
    system.UpdateBounds(&renderer);
    // The tail at (0, 0, -7), widened by the size margin of 0.71.
    EXPECT_NEAR(system.GetRuntimeState().boundsMin.z, -7.0f - 0.71f, 1e-5f);
    EXPECT_NEAR(system.GetRuntimeState().boundsMax.z, 0.71f, 1e-5f);
    // Called without renderer settings, the bounds are computed afresh, and the longer box of the
    // call before must not remain.
    system.UpdateBounds();
    EXPECT_NEAR(system.GetRuntimeState().boundsMin.z, -0.71f, 1e-5f) << "without the renderer, no tail";
}

// The parent scales by (2, 2, 2) and the child by (1, 3, 1), which together make (2, 6, 2). Mode 0
// puts the whole product in emitterScale, mode 1 only the child's own scale, and mode 2 leaves
// emitterScale at 1 and puts the product in hierarchyScale.
TEST_F(ParticleSimulationTest, TheScalingModesSplitTheScaleBetweenParticlesAndShape)
{
    GameObject* parent = CreateGameObject("Scaled", "Transform", nullptr);
    m_Objects.push_back(parent);
    parent->QueryComponent<Transform>()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    ParticleSystem& system = MakeSystem("Child", parent->QueryComponent<Transform>());
    system.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(1.0f, 3.0f, 1.0f));
    struct Case
    {
        int32_t mode;
        Vector3f emitterScale;
        Vector3f hierarchyScale;
    };
    const Case cases[] = {
        {0, Vector3f(2.0f, 6.0f, 2.0f), Vector3f(1.0f, 1.0f, 1.0f)},
        {1, Vector3f(1.0f, 3.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f)},
        {2, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(2.0f, 6.0f, 2.0f)},
    };
    for (const Case& c : cases)
    {
        system.GetReadOnlyState().scalingMode = c.mode;
        // The mode is written straight into the settings, so the matrices have to be updated
        // before the state shows the new split.
        system.UpdateEmitterMatrices();
        const ParticleRuntimeState& state = system.GetRuntimeState();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR((&state.emitterScale.x)[axis], (&c.emitterScale.x)[axis], 1e-5f) << c.mode;
            EXPECT_NEAR((&state.hierarchyScale.x)[axis], (&c.hierarchyScale.x)[axis], 1e-5f) << c.mode;
        }
    }
}

TEST_F(ParticleSimulationTest, AStoredStartLifetimeOfZeroReadsAsTheSmallestLifetime)
{
    InitialModule initial;
    initial.startLifetime.Reset(kMinMaxStateScalar, 0.0f);
    InitialModule read;
    // Writes the module and reads it back. The zero must come out of this round trip as 0.0001,
    // before a system ever uses it.
    ASSERT_TRUE(ReadBinary(Write(initial), read));
    EXPECT_FLOAT_EQ(read.startLifetime.scalar, 0.0001f);
    ParticleSystem& system = MakeSystem("Brief");
    system.GetModules().initial.startLifetime = read.startLifetime;
    system.Emit(1);
    ASSERT_EQ(system.GetParticleCount(), 1);
    // The buffer stores the inverse of the lifetime, 1 / 0.0001 = 10000. A lifetime of zero would
    // have no finite inverse.
    EXPECT_NEAR(system.GetParticleBuffer().invStartLifetime[0], 10000.0f, 0.01f);
}

namespace
{
// The first stored versions: the main module held the inherited velocity.
struct FirstInitialModule
{
    float inheritVelocity;
    // The type name has to be the live module's name, since it goes into the generated type tree
    // and SetStoredVersion later finds the node by it.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};
// Nests the old module in a root node, under the name the system's own Transfer is to find it by.
// With nothing else in it, the stored data holds a single float.
struct FirstSystem
{
    FirstInitialModule initial;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(initial, "InitialModule");
    }
};
// A system read as the node of its stored type.
struct SystemNode
{
    // Only a reference: the node fills a system that already exists on a game object, and must not
    // outlive it.
    ParticleSystem& system;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        system.Transfer(transfer);
    }
};
} // namespace

// The value 0.5 must switch the separate module on, while 0 must leave it off as the new system
// had it. In both cases the value itself is carried over.
TEST_F(ParticleSimulationTest, FirstVersionInheritedVelocityEnablesItsModule)
{
    for (const float inherit : {0.5f, 0.0f})
    {
        FirstSystem old{{inherit}};
        TypeTree tree;
        Generate(old, tree);
        // These structs declare no version of their own, so version 1 is written into the
        // generated tree by hand. Without it the read would have no reason to run the old
        // conversion.
        SetStoredVersion(tree, "ParticleSystem", 1);
        SetStoredVersion(tree, "InitialModule", 1);
        ParticleSystem& system = MakeSystem("Old");
        SystemNode node{system};
        ASSERT_TRUE(ReadChecked(tree, Write(old), node));
        EXPECT_EQ(system.GetModules().inheritVelocity.enabled, inherit > 0.0f) << inherit;
        EXPECT_EQ(system.GetModules().initial.inheritVelocity, inherit);
        // The old value becomes the module's constant share; with 0 the module keeps its state.
        EXPECT_EQ(system.GetModules().inheritVelocity.m_Curve.GetMode(), kMinMaxStateScalar);
        EXPECT_EQ(system.GetModules().inheritVelocity.m_Curve.scalar, inherit);
        // A read changes the settings under a system, so they have to be marked dirty afterwards.
        EXPECT_TRUE(system.GetRuntimeState().settingsDirty);
    }
}

// Each parent's job must stand before its sub-emitters' jobs in the schedule, since a child takes
// its births from the parent. Only the root is played by hand.
TEST_F(ParticleSimulationTest, SubEmitterJobsWaitForTheirParents)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    AddSubEmitter(root, a);
    AddSubEmitter(root, b);
    AddSubEmitter(a, c);
    root.Play(false);
    // The two passes are called separately, so that the started sub-emitter can be seen before the
    // end pass ends it again.
    GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.02f, 0.02f);
    // A sub-emitter is started by its parent's schedule (and ends again in the end pass while
    // nothing emits into it).
    EXPECT_TRUE(c.IsPlaying());
    GetParticleUpdateManager().EndUpdateAll();
    const auto& jobs = GetParticleUpdateManager().GetLastSchedule();
    ASSERT_EQ(jobs.size(), 4u);
    // Depth first; sub-emitters of one type go in ascending instance ID of their systems.
    using Pair = std::pair<ParticleSystem*, ParticleSystem*>;
    // Instance IDs need not rise in the order of creation, so both orders of A and B are prepared.
    // C directly follows A in either one.
    const std::vector<Pair> expected = a.GetInstanceID() < b.GetInstanceID()
                                           ? std::vector<Pair>{{&root, nullptr}, {&a, &root}, {&c, &a}, {&b, &root}}
                                           : std::vector<Pair>{{&root, nullptr}, {&b, &root}, {&a, &root}, {&c, &a}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(jobs[i].system, expected[i].first) << i;
        EXPECT_EQ(jobs[i].parent, expected[i].second) << i;
    }
    EXPECT_TRUE(a.GetRuntimeState().isSubEmitter);
}

// B hangs directly below the root at depth 1 and also below A at depth 2. It must run once, after
// A, because a job at the shallower place could run before one of its two parents had finished.
TEST_F(ParticleSimulationTest, ASubEmitterReachedTwiceRunsOnceAtTheDeeperPlace)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    AddSubEmitter(root, a);
    AddSubEmitter(root, b);
    AddSubEmitter(a, b);
    root.Play(false);
    Frame(0.02f);
    const auto& jobs = GetParticleUpdateManager().GetLastSchedule();
    ASSERT_EQ(jobs.size(), 3u);
    // This holds for both orders of the instance IDs, because B comes after A in any case.
    EXPECT_EQ(jobs[2].system, &b);
    EXPECT_EQ(jobs[2].parent, &a);
    EXPECT_EQ(jobs[2].depth, 2);
}

// Second names First as its sub-emitter, which closes the loop. The link back to the start is
// dropped, so First stays the root with Second below it, and the schedule has two jobs instead of
// growing without end.
TEST_F(ParticleSimulationTest, ASubEmitterCycleIsRefusedWithAWarningAndItsSystemsStillUpdate)
{
    ParticleSystem& first = MakeSystem("First");
    ParticleSystem& second = MakeSystem("Second");
    AddSubEmitter(first, second);
    AddSubEmitter(second, first);
    Burst(first, 10.0f);
    Lifetime(first, 5.0f);
    // The capture begins before the first Play, so a warning given on starting is caught as well
    // as one given on scheduling.
    LogCapture log;
    first.Play(false);
    second.Play(false);
    // Several frames are needed twice over: a warning repeated each frame would appear more than
    // once in the log, and a burst particle has hardly any age in the frame of its birth.
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.02f);
    const auto& jobs = GetParticleUpdateManager().GetLastSchedule();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].system, &first);
    EXPECT_EQ(jobs[1].system, &second);
    EXPECT_EQ(jobs[1].parent, &first);
    EXPECT_EQ(first.GetParticleCount(), 10);
    EXPECT_GT(first.GetParticleBuffer().agePercent[0], 0.0f) << "the cycle's systems still update";
    EXPECT_GT(second.GetRuntimeState().time, 0.0f);
    const std::string text = log.Text();
    const std::string warning = "forms a cycle";
    ASSERT_NE(text.find(warning), std::string::npos);
    // The search goes on one character behind the first hit, so npos means there is no second
    // warning.
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "warned once";
}

// An even share of 100 among four is 25. In the second case the 15 and 20 left unused cover the 15
// that each of the two 40s lacks. In the third only 15 is spare, so the first 60 gets 40 and the
// later ones stay at 25. A plain TEST is enough, as the function works on arrays alone.
TEST(ParticleRaycastBudget, SharesOfTheBudgetGoToTheSystemsInListOrder)
{
    struct Case
    {
        std::vector<int32_t> counts;
        std::vector<int32_t> budgets;
    };
    const Case cases[] = {
        {{40, 40, 40, 40}, {25, 25, 25, 25}},
        {{10, 40, 40, 5}, {10, 40, 40, 5}},
        {{10, 60, 60, 60}, {10, 40, 25, 25}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> budgets(c.counts.size());
        ShareRaycastBudget(100, c.counts.data(), c.counts.size(), budgets.data());
        EXPECT_EQ(budgets, c.budgets);
    }
}

namespace
{
// The system's renderer, added on first use: culling follows what it sees.
ParticleSystemRenderer& RendererOf(ParticleSystem& system)
{
    GameObject& object = system.GetGameObject();
    if (object.QueryComponent<ParticleSystemRenderer>() == nullptr)
        AddComponent(object, "ParticleSystemRenderer");
    // Looked up again instead of kept from the first query, because the renderer may only just
    // have been added.
    return *object.QueryComponent<ParticleSystemRenderer>();
}

// The live particles' positions and ages, to compare two runs exactly.
std::vector<float> Snapshot(const ParticleSystem& system)
{
    // Values are taken in buffer order without sorting, so two equal snapshots also mean that
    // births and deaths filled the slots in the same way.
    const ParticleBuffer& buffer = system.GetParticleBuffer();
    std::vector<float> values;
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
        values.insert(values.end(), {buffer.position[0][i], buffer.position[1][i], buffer.position[2][i],
                                     buffer.agePercent[i]});
    return values;
}

// Two systems alike to the seed, emitting 20 a second, played and stepped once; then the first
// is culled by its renderer's notice, in the pause-and-catch-up mode.
void PlayTwinsAndCullTheFirst(ParticleSystem& culled, ParticleSystem& twin, float lifetime, float length)
{
    for (ParticleSystem* system : {&culled, &twin})
    {
        // The renderer has to be there before the first step, as both culling and its notices go
        // through it.
        RendererOf(*system);
        system->GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, lifetime);
        system->GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 20.0f);
        system->GetReadOnlyState().lengthInSec = length;
        // No camera sees these renderers, so another mode could cull a system at the end of the
        // first update. The mode under test is set only after that step.
        system->GetReadOnlyState().cullingMode = kParticleCullingAlwaysSimulate;
        system->Play(false);
    }
    // Frame is a protected member of the fixture and cannot be called from this free function, so
    // both passes are written out. They bring both systems to 0.1 s.
    GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.1f, 0.1f);
    GetParticleUpdateManager().EndUpdateAll();
    // The mode is changed before the notice, because the notice decides by the mode it finds.
    culled.GetReadOnlyState().cullingMode = kParticleCullingPauseAndCatchUp;
    RendererOf(culled).BecameInvisible();
}
} // namespace

// Each case goes through both ways into culling, the renderer's notice and the end of an update,
// and both must decide alike. A culled system must also have left the manager's list.
TEST_F(ParticleSimulationTest, UnseenSystemsPauseOnlyWhereTheirCullingModeSaysSo)
{
    struct Case
    {
        int32_t mode;
        bool looping;
        bool settingsDirty;
        bool culled;
    };
    const Case cases[] = {
        // Automatic: a system that ends keeps simulating towards its end, a looping one in
        // closed form pauses, a looping one whose settings changed keeps simulating.
        {kParticleCullingAutomatic, false, false, false},
        {kParticleCullingAutomatic, true, false, true},
        {kParticleCullingAutomatic, true, true, false},
        {kParticleCullingPauseAndCatchUp, false, true, true},
        {kParticleCullingPause, false, false, true},
        {kParticleCullingAlwaysSimulate, true, false, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem("Unseen");
        RendererOf(system);
        Lifetime(system, 5.0f);
        system.GetReadOnlyState().cullingMode = kParticleCullingAlwaysSimulate;
        system.GetReadOnlyState().looping = c.looping;
        system.Play(false);
        Frame(0.1f);
        // The closed form is what lets a looping system pause in the automatic mode. Should the
        // settings of MakeSystem ever lose it, this stops the test before the cases mislead.
        ASSERT_TRUE(system.GetRuntimeState().procedural);
        ASSERT_TRUE(RendererOf(system).IsInScene());
        system.GetReadOnlyState().cullingMode = c.mode;
        system.GetRuntimeState().settingsDirty = c.settingsDirty;
        RendererOf(system).BecameInvisible();
        EXPECT_EQ(system.GetRuntimeState().culled, c.culled) << c.mode << " " << c.looping << " " << c.settingsDirty;
        // An unseen renderer culls at the end of the update too, as the scene's notice does.
        system.GetRuntimeState().culled = false;
        system.AddToManager();
        // The flag was cleared and the system listed again, so the end of the update has to reach
        // its own decision and cannot pass on the result of the notice.
        system.FinishUpdate();
        EXPECT_EQ(system.GetRuntimeState().culled, c.culled) << c.mode << " " << c.looping << " " << c.settingsDirty;
        EXPECT_EQ(system.managerIndex >= 0, !c.culled);
        Frame(0.1f);
        if (!c.culled)
        {
            // Two frames of 0.1 s make 0.2 s. A system that had paused would still stand at 0.1 s.
            EXPECT_NEAR(system.GetRuntimeState().time, 0.2f, 1e-5f) << "it went on simulating";
        }
    }
}

// The time unseen is cut down to its part of the one-second cycle: 2.5 s leaves 0.5 s, and from
// 0.1 s the system arrives at 0.6 s. The twin simulates just that half second.
TEST_F(ParticleSimulationTest, ASystemSeenAgainCatchesUpWithinOneCycleInFixedSteps)
{
    // One twin is culled 2.5 s ago, the other simulates what the catch-up should.
    ParticleSystem& culled = MakeSystem("Culled");
    ParticleSystem& twin = MakeSystem("Twin");
    PlayTwinsAndCullTheFirst(culled, twin, 3.0f, 1.0f);
    ASSERT_TRUE(culled.GetRuntimeState().culled);
    // The cull time is moved back instead of waiting. The clock runs on a little before the notice
    // below, so the exact match with the twin rests on the catch-up taking whole fixed steps.
    culled.GetRuntimeState().cullTime = ParticleClockNow() - 2.5;
    RendererOf(culled).BecameVisible();
    twin.Simulate(1, 0.5f);
    EXPECT_FALSE(culled.GetRuntimeState().culled);
    EXPECT_TRUE(culled.IsPlaying());
    // Half a second of the one-second cycle, in fixed steps.
    EXPECT_NEAR(culled.GetRuntimeState().time, 0.6f, 0.021f);
    // Exact equality on purpose: both must have taken the same steps, and not merely ended near
    // the same time.
    EXPECT_EQ(culled.GetRuntimeState().time, twin.GetRuntimeState().time);
    ASSERT_EQ(culled.GetParticleCount(), twin.GetParticleCount());
    EXPECT_EQ(Snapshot(culled), Snapshot(twin));
    EXPECT_GE(culled.managerIndex, 0) << "it is updated again";
}

// The 3 s unseen split at the stop: 2 s with emission, then 1 s without. The cycle of 10 s and the
// lifetime of 5 s are long enough that nothing wraps or dies on the way.
TEST_F(ParticleSimulationTest, AStopWhileCulledIsCaughtUpInTwoParts)
{
    ParticleSystem& culled = MakeSystem("Culled");
    ParticleSystem& twin = MakeSystem("Twin");
    PlayTwinsAndCullTheFirst(culled, twin, 5.0f, 10.0f);
    ASSERT_TRUE(culled.GetRuntimeState().culled);
    // Stopped before the times are set by hand below, so that the stop cannot overwrite the moved
    // stop time.
    culled.Stop(false, ParticleSystem::kStopEmitting);
    // Culled 3 s ago, stopped 1 s ago.
    const double now = ParticleClockNow();
    culled.GetRuntimeState().cullTime = now - 3.0;
    culled.GetRuntimeState().stopTime = now - 1.0;
    RendererOf(culled).BecameVisible();
    twin.Simulate(1, 2.0f);
    // The flag is set directly, so the twin only ceases to emit and goes through nothing else that
    // Stop does.
    twin.GetRuntimeState().stopEmitting = true;
    twin.Simulate(1, 1.0f);
    EXPECT_TRUE(culled.GetRuntimeState().stopEmitting) << "still stopped";
    // The catch-up works with the stop time but must leave it as it was.
    EXPECT_EQ(culled.GetRuntimeState().stopTime, now - 1.0);
    ASSERT_EQ(culled.GetParticleCount(), twin.GetParticleCount());
    // 20 a second over the first 0.1 s and the 2 s until the stop make about 42. Without the first
    // part of the catch-up there would be about 2.
    EXPECT_GT(culled.GetParticleCount(), 40) << "it emitted until the stop";
    EXPECT_EQ(Snapshot(culled), Snapshot(twin));
}

// A system that does not loop is over after duration plus lifetime, 3 s: with 0.1 s already
// played, 2.5 s more leaves it alive and 3.5 s does not. A looping one never ends by itself, but
// once stopped it lasts one lifetime: 1.5 s after the stop it is alive, 2.5 s after it is not.
TEST_F(ParticleSimulationTest, ASystemThatWouldHaveDiedUnseenIsStoppedAndClearedWhenSeen)
{
    struct Case
    {
        bool looping;
        double culledFor;
        double stoppedFor; // < 0: not stopped
        bool alive;
    };
    // Duration 1 s, lifetime 2 s.
    const Case cases[] = {
        {false, 2.5, -1.0, true},
        {false, 3.5, -1.0, false},
        {true, 100.0, -1.0, true},
        {true, 100.0, 1.5, true},
        {true, 100.0, 2.5, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem("Gone");
        RendererOf(system);
        Lifetime(system, 2.0f);
        Burst(system, 10.0f);
        system.GetReadOnlyState().lengthInSec = 1.0f;
        system.GetReadOnlyState().looping = c.looping;
        system.GetReadOnlyState().cullingMode = kParticleCullingAlwaysSimulate;
        system.Play(false);
        Frame(0.1f);
        ASSERT_EQ(system.GetParticleCount(), 10);
        // The plain pause mode does no catching up, so a system that is still alive must come back
        // with the same 10 particles it had when culled.
        system.GetReadOnlyState().cullingMode = kParticleCullingPause;
        RendererOf(system).BecameInvisible();
        ASSERT_TRUE(system.GetRuntimeState().culled);
        const double now = ParticleClockNow();
        if (c.stoppedFor >= 0.0)
        {
            system.Stop(false, ParticleSystem::kStopEmitting);
            system.GetRuntimeState().stopTime = now - c.stoppedFor;
        }
        system.GetRuntimeState().cullTime = now - c.culledFor;
        // Asked while the system is still culled: the answer must already follow from the clock,
        // before the renderer's notice clears anything.
        EXPECT_EQ(system.IsPlaying(), c.alive) << c.looping << " " << c.culledFor << " " << c.stoppedFor;
        RendererOf(system).BecameVisible();
        EXPECT_EQ(system.IsStopped(), !c.alive) << c.looping << " " << c.culledFor << " " << c.stoppedFor;
        EXPECT_EQ(system.GetParticleCount(), c.alive ? 10 : 0);
        EXPECT_TRUE(system.GetRuntimeState().needRestart) << "the next Play restarts the cycle";
    }
}

namespace
{
// Stored settings that hold only the culling mode.
struct CullingModeOnly
{
    // The only value in the stored data, so the read brings nothing but a change of the culling
    // mode.
    int32_t cullingMode;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(cullingMode, "cullingMode");
    }
};
} // namespace

// The read alone must resume the system. No renderer notice follows it, and a system that is off
// the list would otherwise never be updated again.
TEST_F(ParticleSimulationTest, AReadThatTurnsCullingToAlwaysSimulateResumesACulledSystem)
{
    CullingModeOnly stored{kParticleCullingAlwaysSimulate};
    TypeTree tree;
    Generate(stored, tree);
    // The struct declares no version, so the tree is given one by hand.
    SetStoredVersion(tree, "ParticleSystem", 6);
    const Bytes bytes = Write(stored);

    ParticleSystem& system = MakeSystem("Paused");
    RendererOf(system);
    Lifetime(system, 5.0f);
    // The first frame runs in the mode that never culls, so the system is surely simulating when
    // the switch to the pausing mode and the notice come.
    system.GetReadOnlyState().cullingMode = kParticleCullingAlwaysSimulate;
    system.Play(false);
    Frame(0.1f);
    system.GetReadOnlyState().cullingMode = kParticleCullingPause;
    RendererOf(system).BecameInvisible();
    ASSERT_TRUE(system.GetRuntimeState().culled);
    SystemNode node{system};
    ASSERT_TRUE(ReadChecked(tree, bytes, node));
    ASSERT_EQ(system.GetReadOnlyState().cullingMode, kParticleCullingAlwaysSimulate);
    EXPECT_FALSE(system.GetRuntimeState().culled);
    EXPECT_GE(system.managerIndex, 0);
    Frame(0.1f);
    // The resumed system goes on from 0.1 s by one frame's step. The time spent paused is not
    // added.
    EXPECT_NEAR(system.GetRuntimeState().time, 0.2f, 1e-5f);
}

// The margin is 0.71 times the product of the size factors: growth of 3 and speed growth of 2 give
// 0.71 x 6 = 4.26. A light's range can only widen it: 4 gives 2.84, but 0.5 leaves 0.71.
TEST_F(ParticleSimulationTest, TheSizeMarginTakesEverySizeFactorTheSettingsAllow)
{
    struct Case
    {
        const char* name;
        float sizeOverLifetime; // 0: module off
        float sizeBySpeed;      // 0: module off
        float lightRange;       // 0: module off (no template light: a reach of 1)
        float secondSprite;     // 0: no sprite sheet
        float margin;
    };
    const Case cases[] = {
        {"start size only", 0.0f, 0.0f, 0.0f, 0.0f, 0.71f},
        {"growing over its life", 3.0f, 0.0f, 0.0f, 0.0f, 2.13f},
        {"growing with speed", 0.0f, 2.0f, 0.0f, 0.0f, 1.42f},
        {"both", 3.0f, 2.0f, 0.0f, 0.0f, 4.26f},
        {"shrinking", 0.5f, 0.0f, 0.0f, 0.0f, 0.355f},
        {"a light's range", 0.0f, 0.0f, 4.0f, 0.0f, 2.84f},
        {"a short light", 0.0f, 0.0f, 0.5f, 0.0f, 0.71f},
        {"a larger second sprite", 0.0f, 0.0f, 0.0f, 2.5f, 1.775f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(c.name);
        system.Emit(1);
        ASSERT_EQ(system.GetParticleCount(), 1);
        // Dirty settings make the box come from the live particles. With the one particle at the
        // origin, the bounds then are the margin itself.
        system.GetRuntimeState().settingsDirty = true;
        ParticleBuffer& buffer = system.GetParticleBuffer();
        for (int axis = 0; axis < 3; ++axis)
            buffer.position[axis][0] = 0.0f;
        ParticleSystemModules& modules = system.GetModules();
        modules.initial.startSize.Reset(kMinMaxStateScalar, 1.0f);
        // Switched off by its flag, not by its curve: the curve is set to 0 as well, and if a
        // disabled module still counted, the margin would drop to nothing.
        modules.size.enabled = c.sizeOverLifetime > 0.0f;
        modules.size.curve.Reset(kMinMaxStateScalar, c.sizeOverLifetime);
        modules.sizeBySpeed.enabled = c.sizeBySpeed > 0.0f;
        modules.sizeBySpeed.curve.Reset(kMinMaxStateScalar, c.sizeBySpeed);
        modules.lights.enabled = c.lightRange > 0.0f;
        modules.lights.rangeCurve.Reset(kMinMaxStateScalar, c.lightRange);
        modules.uv.enabled = c.secondSprite > 0.0f;
        modules.uv.mode = 1;
        // The first sprite keeps the size it was created with, so only the second one can widen
        // the margin.
        modules.uv.spriteEntries.resize_initialized(2);
        modules.uv.spriteEntries[1].size = Vector2f(c.secondSprite, 1.0f);
        system.UpdateBounds();
        EXPECT_NEAR(system.GetRuntimeState().boundsMax.x, c.margin, 1e-5f) << c.name;
        EXPECT_NEAR(system.GetRuntimeState().boundsMin.y, -c.margin, 1e-5f) << c.name;
    }
}

TEST_F(ParticleSimulationTest, TheBoundsEncloseTrailsAndPadTheLastGroupOfFour)
{
    ParticleSystem& system = MakeSystem("Trailing");
    system.Emit(3);
    ASSERT_EQ(system.GetParticleCount(), 3);
    system.GetRuntimeState().settingsDirty = true;
    ParticleBuffer& buffer = system.GetParticleBuffer();
    // The three particles stand at y = 0, 1 and 2, so without trails the box would have no width
    // in x beyond the margin.
    for (int i = 0; i < 3; ++i)
        for (int axis = 0; axis < 3; ++axis)
            buffer.position[axis][i] = axis == 1 ? float(i) : 0.0f;
    system.GetModules().trail.enabled = true;
    system.GetModules().trail.mode = 0;
    // The ring's size and the point array are used right below, so trails must be enabled on the
    // buffer first.
    buffer.EnableTrails();
    ParticleTrails& trails = buffer.trails;
    const uint64_t ring = trails.GetRingSize();
    // Particle 1's oldest point lies behind it at x = -6, its newest at the particle.
    trails.start[1] = 1;
    // Each particle has its own stretch of ring-size points, and particle 1's begins at index
    // ring. With start 1, head 2 and count 2, its trail runs from slot ring + 1, the oldest point,
    // to ring + 2, the newest.
    trails.head[1] = 2;
    trails.count[1] = 2;
    trails.points[ring + 1] = ParticleTrailPoint{-6.0f, 1.0f, 0.0f, 0.0f};
    trails.points[ring + 2] = ParticleTrailPoint{0.0f, 1.0f, 0.0f, 0.0f};
    system.UpdateBounds();
    const ParticleRuntimeState& state = system.GetRuntimeState();
    // The trail's oldest point at x = -6 less the margin of 0.71. The particles themselves would
    // only reach -0.71.
    EXPECT_NEAR(state.boundsMin.x, -6.71f, 1e-5f);
    EXPECT_NEAR(state.boundsMax.x, 0.71f, 1e-5f);
    EXPECT_NEAR(state.boundsMax.y, 2.71f, 1e-5f);
    // The fourth slot holds the third particle for the four-lane loops.
    ASSERT_GE(buffer.GetCapacity(), 4u);
    // Index 3 lies behind the three live particles, so it is read through the raw pointer, after
    // the capacity check has shown that the slot exists.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(buffer.position[axis].data()[3], buffer.position[axis][2]) << axis;
    EXPECT_EQ(buffer.agePercent.data()[3], buffer.agePercent[2]);
    EXPECT_EQ(buffer.startSize[0].data()[3], buffer.startSize[0][2]);
}

TEST_F(ParticleSimulationTest, TheHierarchyWalksLeaveSubEmittersToTheirOwners)
{
    // Root lists Sparks as its sub-emitter; Smoke is a plain child; Early is listed by Late, a
    // later sibling, so the walk meets it before it knows it is a sub-emitter.
    ParticleSystem& root = MakeSystem("Root");
    Transform* top = root.GetGameObject().QueryComponent<Transform>();
    ParticleSystem& sparks = MakeSystem("Sparks", top);
    ParticleSystem& smoke = MakeSystem("Smoke", top);
    ParticleSystem& early = MakeSystem("Early", top);
    ParticleSystem& late = MakeSystem("Late", top);
    AddSubEmitter(root, sparks);
    AddSubEmitter(late, early);
    // Brings every system to a known stopped and empty state, so that what plays afterwards was
    // started by the walk.
    for (ParticleSystem* system : {&root, &sparks, &smoke, &early, &late})
        system->Stop(false, ParticleSystem::kStopEmittingAndClear);
    ASSERT_FALSE(sparks.IsPlaying());

    // The walk goes through the children in order. Root's own list has already marked Sparks, but
    // Early is reached before Late's list is read and is therefore started.
    root.Play(true);
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_TRUE(smoke.IsPlaying());
    EXPECT_TRUE(late.IsPlaying());
    EXPECT_FALSE(sparks.IsPlaying()) << "its owner's particles start it";
    EXPECT_TRUE(early.IsPlaying()) << "met before its owner";

    // Stopping with particles living on leaves the sub-emitter alone; clearing clears it too.
    sparks.Emit(3);
    ASSERT_EQ(sparks.GetParticleCount(), 3);
    // Kept from before the stop, because only a comparison shows that neither the flag nor the
    // time was written again.
    const bool sparksStopEmitting = sparks.GetRuntimeState().stopEmitting;
    const double sparksStopTime = sparks.GetRuntimeState().stopTime;
    root.Stop(true, ParticleSystem::kStopEmitting);
    EXPECT_FALSE(smoke.IsEmitting());
    EXPECT_EQ(sparks.GetParticleCount(), 3);
    EXPECT_EQ(sparks.GetRuntimeState().stopEmitting, sparksStopEmitting);
    EXPECT_EQ(sparks.GetRuntimeState().stopTime, sparksStopTime);
    // Unlike the plain stop, clearing goes into the sub-emitters too.
    root.Clear(true);
    EXPECT_EQ(sparks.GetParticleCount(), 0);
    // Stop and clear reaches the sub-emitters at once.
    root.Play(true);
    sparks.Emit(2);
    root.Stop(true, ParticleSystem::kStopEmittingAndClear);
    EXPECT_EQ(sparks.GetParticleCount(), 0);
    EXPECT_TRUE(sparks.IsStopped());
}

// The end pass goes through the list while culling takes a system out of it. If it simply moved on
// to the next index after a removal, the system that had moved into the gap would keep its job
// pending.
TEST_F(ParticleSimulationTest, ASystemCulledAtTheEndOfItsUpdateLeavesNoOtherUnsynced)
{
    // A frame with a step: only then does an update finish, and may cull its system.
    TestManagerSlot<TimeManager> slot(ManagerContext::kTimeManager);
    TimeManager& time = slot.Install();
    // A fixed capture step gives the frame a length of 0.02 s that does not depend on the real
    // clock.
    time.SetCaptureStep(0.02f);
    time.UpdateTime();
    time.UpdateTime();
    ParticleSystem* systems[3] = {&MakeSystem("Paused"), &MakeSystem("Second"), &MakeSystem("Third")};
    for (ParticleSystem* system : systems)
    {
        RendererOf(*system);
        Lifetime(*system, 5.0f);
        system->GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 50.0f);
        system->GetReadOnlyState().cullingMode = kParticleCullingAlwaysSimulate;
        system->Play(false);
    }
    // The first pauses when unseen, and no renderer is seen: the end pass culls it, and the
    // system that takes its place in the list must still be synced.
    systems[0]->GetReadOnlyState().cullingMode = kParticleCullingPause;
    {
        // Two workers let the jobs run on other threads, so waiting for them in the end pass has
        // something to do. The scope ends before the time manager is taken out.
        ScopedTestJobWorkers workers(2);
        Frame(0.02f);
        EXPECT_TRUE(systems[0]->GetRuntimeState().culled);
        // All three are checked, so the one left out is named in the message whichever place it
        // had in the list.
        for (ParticleSystem* system : systems)
            EXPECT_FALSE(system->jobPending) << system->GetGameObject().GetName();
        EXPECT_FALSE(systems[1]->GetRuntimeState().culled);
        EXPECT_FALSE(systems[2]->GetRuntimeState().culled);
    }
    // The test's time manager is taken out here, before TearDown destroys the systems.
    slot.Remove();
}
