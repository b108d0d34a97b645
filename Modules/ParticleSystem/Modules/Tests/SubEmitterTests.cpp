// Sub-emitters: the gathered per-type lists and their order, the stored entry with its limits
// and old versions, and the emission for one parent particle (probability, bursts on death).
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/Modules/Tests/ParticleModuleTestSystem.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
using namespace particle_module_test;

// Builds small particle systems, hangs sub-emitter entries on one of them and checks what comes
// out at three places: the gathered lists, the stored form and a real update step. Add and
// BurstOnEvent write straight into the module data, so a test sets up its entries first, then
// calls CollectSubEmitters or plays the parent and runs the update manager. The stored-form tests
// need no scene step: they write bytes, change the version in the type tree and read back. The
// fixture owns the game objects through m_Made and switches the global play state on for the
// length of each test.
class SubEmitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        // The play state is global, so the value found here is kept for TearDown; otherwise one
        // test would change the conditions of the next.
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        // The objects go while the play state is still on, and only then is the earlier state put
        // back.
        for (GameObject* object : m_Made)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }
    ParticleSystem& MakeSystem(const char* name) { return MakeModuleTestSystem(m_Made, name); }
    // Appends without looking for duplicates, nulls or the owner itself, so tests can feed such
    // entries to the gathering. The properties stay at their default of 0, so nothing is inherited
    // unless a test sets the flags afterwards.
    static void Add(ParticleSystem& owner, ParticleSystem* sub, int32_t type, float probability = 1.0f)
    {
        SubModule& module = owner.GetModules().sub;
        module.enabled = true;
        SubEmitterData data;
        data.emitter = PPtr<ParticleSystem>(sub);
        data.type = type;
        data.emitProbability = probability;
        module.subEmitters.push_back(data);
    }
    // Gives the system one burst of a fixed count. The lifetime of 5 s lets the emitted particles
    // outlast the 0.1 s step, so they can still be counted.
    static void BurstOnEvent(ParticleSystem& sub, float count)
    {
        ParticleSystemEmissionData& data = sub.GetModules().emission.GetEmissionData();
        data.m_BurstCount = 1;
        data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, count);
        sub.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, 5.0f);
    }
    std::vector<GameObject*> m_Made;
    bool m_WasPlaying = false;
};

TEST_F(SubEmitterTest, EntriesAreGatheredByTypeThenByInstanceIDEachPairOnce)
{
    ParticleSystem& owner = MakeSystem("Owner");
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& inactive = MakeSystem("Inactive");
    inactive.GetGameObject().SetActive(false);
    Add(owner, &a, kSubEmitterDeath);
    Add(owner, &b, kSubEmitterBirth);
    Add(owner, &a, kSubEmitterCollision);
    Add(owner, &a, kSubEmitterBirth);
    Add(owner, &a, kSubEmitterDeath, 0.25f); // the same pair again: the first one is used
    Add(owner, &inactive, kSubEmitterBirth);
    Add(owner, &owner, kSubEmitterBirth);
    Add(owner, nullptr, kSubEmitterTrigger);
    dynamic_array<SubModule::Collected> collected(kMemTempAlloc);
    uint64_t counts[kSubEmitterTypeCount];
    // Eight entries go in and four come out: the repeated death pair, the inactive system, the
    // owner itself and the null reference are dropped. The assert also guards the indexing below.
    ASSERT_EQ(owner.GetModules().sub.CollectSubEmitters(&owner, collected, counts), 4);
    // Instance IDs are handed out at run time, so the expected order of the two birth entries is
    // worked out here. They were added as b, then a, which shows that the order of adding does not
    // decide.
    ParticleSystem* lowBirth = a.GetInstanceID() < b.GetInstanceID() ? &a : &b;
    ParticleSystem* highBirth = lowBirth == &a ? &b : &a;
    const std::vector<std::pair<ParticleSystem*, int32_t>> expected = {
        {lowBirth, kSubEmitterBirth}, {highBirth, kSubEmitterBirth}, {&a, kSubEmitterCollision}, {&a, kSubEmitterDeath}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(collected[i].system, expected[i].first) << i;
        EXPECT_EQ(collected[i].type, expected[i].second) << i;
    }
    // The last entry is the death pair, added first with 1 and again with 0.25; reading 1 shows
    // that the first was kept.
    EXPECT_FLOAT_EQ(collected[3].emitProbability, 1.0f);
    EXPECT_EQ(counts[kSubEmitterBirth], 2u);
    EXPECT_EQ(counts[kSubEmitterCollision], 1u);
    EXPECT_EQ(counts[kSubEmitterDeath], 1u);
    EXPECT_EQ(counts[kSubEmitterTrigger], 0u);
    // A disabled module yields no lists.
    owner.GetModules().sub.enabled = false;
    // The array and counts still hold the earlier result, so the zero birth count shows that the
    // call resets the counts even when the module is disabled.
    EXPECT_EQ(owner.GetModules().sub.CollectSubEmitters(&owner, collected, counts), 0);
    EXPECT_EQ(counts[kSubEmitterBirth], 0u);
}

TEST_F(SubEmitterTest, TheCountOfEntriesLeavesOutASingleUnresolvedEntry)
{
    SubModule module;
    EXPECT_EQ(module.GetSubEmitterCount(), 0);
    // One entry with a null reference counts as none, yet three such entries count as three: the
    // exception is for a list of exactly one.
    module.ResizeSubEmitters(1);
    EXPECT_EQ(module.GetSubEmitterCount(), 0);
    module.ResizeSubEmitters(3);
    EXPECT_EQ(module.GetSubEmitterCount(), 3);
    for (const SubEmitterData& data : module.subEmitters)
    {
        EXPECT_EQ(data.emitter.GetInstanceID(), 0);
        EXPECT_EQ(data.type, kSubEmitterBirth);
        EXPECT_EQ(data.properties, 0);
        EXPECT_FLOAT_EQ(data.emitProbability, 1.0f);
    }
}

TEST(SubEmitterDataStoredForm, ReadValuesAreKeptInRangeAndOldVersionsLoseNewerFlags)
{
    using namespace particle_test;
    struct Case
    {
        int32_t type;
        float probability;
        int16_t version;
        int32_t properties;
        int32_t expectedType;
        float expectedProbability;
        int32_t expectedProperties;
    };
    // Types are limited to 0..4 and probabilities to 0..1, so -3 becomes 0 and 7 becomes 4. The
    // properties value 31 has five bits set: version 3 keeps them all, version 2 drops the bit
    // worth 16 and leaves 15, version 1 also drops the one worth 8 and leaves 7.
    const Case cases[] = {
        {-3, 1.5f, 3, 31, 0, 1.0f, 31},
        {7, -0.2f, 3, 31, 4, 0.0f, 31},
        {2, 0.5f, 2, 31, 2, 0.5f, 15},
        {1, 0.5f, 1, 31, 1, 0.5f, 7},
    };
    for (const Case& c : cases)
    {
        SubEmitterData written;
        written.type = c.type;
        written.emitProbability = c.probability;
        written.properties = c.properties;
        TypeTree tree;
        Generate(written, tree);
        const Bytes bytes = Write(written);
        // Only the version in the tree changes; the bytes stay as written, so the difference in
        // the properties comes from the reading side.
        SetStoredVersion(tree, "SubEmitterData", c.version);
        SubEmitterData read;
        ASSERT_TRUE(ReadChecked(tree, bytes, read));
        EXPECT_EQ(read.type, c.expectedType) << c.type;
        EXPECT_FLOAT_EQ(read.emitProbability, c.expectedProbability) << c.probability;
        EXPECT_EQ(read.properties, c.expectedProperties) << c.version;
        SubEmitterData plain;
        // This read gets no tree and so no stored version; the limits on type and probability must
        // hold here too.
        ASSERT_TRUE(ReadBinary(bytes, plain));
        EXPECT_EQ(plain.type, c.expectedType);
        EXPECT_FLOAT_EQ(plain.emitProbability, c.expectedProbability);
    }
    // Writing stores the value as it was and leaves it clamped in memory.
    SubEmitterData loud;
    loud.emitProbability = 2.0f;
    const Bytes bytes = Write(loud);
    EXPECT_FLOAT_EQ(loud.emitProbability, 1.0f);
    float stored = 0.0f;
    // Relies on the probability being the last field stored, a four-byte float at the end of the
    // bytes.
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    EXPECT_FLOAT_EQ(stored, 2.0f);
}

// The first stored form of the module: two references per event in fields of their own.
struct FirstSubModule
{
    bool enabled = true;
    std::vector<SubEmitterData> subEmitters;
    PPtr<ParticleSystem> references[6];
    // The tree must carry the real module's type name, since SetStoredVersion looks for
    // "SubModule" and the bytes are then read into a SubModule.
    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(subEmitters, "subEmitters");
        // Two names per event, in the order birth, collision, death, so index 5 is the second
        // death reference.
        const char* names[] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
                               "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(references[i], names[i]);
    }
};

TEST_F(SubEmitterTest, FirstVersionReferencesBecomeEntries)
{
    using namespace particle_test;
    ParticleSystem& death = MakeSystem("Death");
    for (const bool withReference : {true, false})
    {
        FirstSubModule old;
        if (withReference)
            old.references[5] = PPtr<ParticleSystem>(&death);
        TypeTree tree;
        Generate(old, tree);
        SetStoredVersion(tree, "SubModule", 1);
        SubModule read;
        // The target starts with four entries; ending with one shows that reading replaces the
        // list rather than adding to it. With no reference set, that one entry is a default one:
        // null, of type birth.
        read.ResizeSubEmitters(4);
        ASSERT_TRUE(ReadChecked(tree, Write(old), read));
        ASSERT_EQ(read.subEmitters.size(), 1u);
        EXPECT_EQ(read.subEmitters[0].emitter.GetInstanceID(), withReference ? death.GetInstanceID() : 0);
        EXPECT_EQ(read.subEmitters[0].type, withReference ? kSubEmitterDeath : kSubEmitterBirth);
        EXPECT_EQ(read.subEmitters[0].properties, 0);
        EXPECT_FLOAT_EQ(read.subEmitters[0].emitProbability, 1.0f);
    }
}

TEST_F(SubEmitterTest, DeathSubEmittersEmitTheirFirstBurstPerDyingParent)
{
    struct Case
    {
        const char* what;
        float probability;
        bool bursts;
    };
    for (const Case& c : {Case{"probability 1, burst 7", 1.0f, true}, Case{"no bursts", 1.0f, false},
                          Case{"probability 0.5", 0.5f, true}})
    {
        // Each case gets a new pair of systems. Those of earlier cases live on until TearDown, so
        // the counts are read from this pair alone.
        ParticleSystem& parent = MakeSystem("Parent");
        ParticleSystem& sub = MakeSystem("Sparks");
        if (c.bursts)
            BurstOnEvent(sub, 7.0f);
        else
            sub.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 100.0f);
        sub.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, 5.0f);
        Add(parent, &sub, kSubEmitterDeath, c.probability);
        parent.PlaySelf(false);
        std::vector<TestParticle> dying;
        int expectedFirings = 0;
        for (uint32_t seed = 1; seed <= 12; ++seed)
        {
            // Each parent is at 99 percent of a 1 s lifetime, so 0.01 s remains and the 0.1 s step
            // kills all twelve. The multiplication wraps in 32 bits and still gives each parent a
            // different seed.
            dying.push_back({Vector3f(float(seed), 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 99.0f, 1.0f,
                             seed * 2654435761u});
            // Repeats the roll the emission makes from the parent's seed, so the expected count is
            // exact and not statistical. Both the added constant and the <= must match the
            // emission code.
            if (ParticleRandom01(seed * 2654435761u + 1520730008u) <= c.probability)
                ++expectedFirings;
        }
        SetParticles(parent, dying);
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.1f, 0.1f);
        GetParticleUpdateManager().EndUpdateAll();
        EXPECT_EQ(parent.GetParticleCount(), 0) << c.what;
        // Each firing adds the whole burst, so 12 firings would give 84 particles. The rate of 100
        // per second in the case without bursts adds nothing for a death.
        EXPECT_EQ(sub.GetParticleCount(), c.bursts ? 7 * expectedFirings : 0) << c.what;
        // With a probability of 0.5 some parents must fire and some must not; otherwise a roll
        // that ignored the probability could pass.
        if (c.probability < 1.0f)
        {
            EXPECT_GT(expectedFirings, 0);
            EXPECT_LT(expectedFirings, 12) << "the seeds split";
        }
    }
}

TEST_F(SubEmitterTest, AParentInLocalSpaceEmitsAtItsParticlesWorldPlace)
{
    ParticleSystem& parent = MakeSystem("Local");
    ParticleSystem& sub = MakeSystem("Child");
    BurstOnEvent(sub, 1.0f);
    parent.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceLocal;
    parent.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Add(parent, &sub, kSubEmitterDeath);
    // The inherited size follows a one-component parent on all three axes.
    parent.GetModules().sub.subEmitters[0].properties = kSubEmitterInheritSize;
    sub.GetModules().initial.startSize.Reset(kMinMaxStateScalar, 1.0f);
    parent.PlaySelf(false);
    // Zero velocity keeps the particle at local x = 1 during the step, and 99 percent of 1 s makes
    // it die within it. Its size of 3 is the value to be inherited.
    SetParticles(parent, {{Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 3.0f, 99.0f, 1.0f, 5u}});
    GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.1f, 0.1f);
    GetParticleUpdateManager().EndUpdateAll();
    ASSERT_EQ(sub.GetParticleCount(), 1);
    // The parent's transform stands at x = 10 and the particle at local x = 1, so the child
    // appears at 11.
    EXPECT_NEAR(PositionOf(sub, 0).x, 11.0f, 1e-4f);
    // The child's own start size of 1 times the parent's 3 gives 3.
    EXPECT_FLOAT_EQ(sub.GetParticleBuffer().startSize[0][0], 3.0f);
}
} // namespace
