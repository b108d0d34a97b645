// Single particles emitted into the scene's shared systems: the overrides of each Emit form and the
// main module's values for the rest, 8-bit colours, the one-time search for the emitters; and the
// spawners that emit them: batches on enable, streams by rate and by distance, position spreads,
// despawning after the lifetime, and delayed one-shot emissions.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Effects/DelayedEmissionEffect.h"
#include "Game/Units/Effects/ParticleEmitters.h"
#include "Game/Units/Effects/ParticleOptions.h"
#include "Game/Units/Effects/ParticleSpawner.h"
#include "Game/Units/Effects/SimpleParticleSpawner.h"
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"

namespace
{
namespace te = TevraEngine;
using te::Color;
using te::Vector3;

// Emits particles through the scene's emitters, directly or by way of the spawner behaviours, and
// checks the records that arrive in two native systems. MakeEmitters stores the systems and hands
// them over in the same order, so the index given to Emit is the one that Count and Last read. The
// spawner tests call it first and ignore its result: a spawner is given no reference and has to
// find the emitters in the scene. Timings count frames of 0.02 s, and tests that draw random
// values accept a range. TearDown resets the static instance and the time scale, which would
// otherwise carry over into the next test.
class ParticleEmitterTest : public PooledSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, te::kParticleSystemModuleImageName};
    }
    void SetUp() override
    {
        PooledSceneTest::SetUp();
        // Registered once the scene stands and before MakeSystem adds the first particle
        // component.
        RegisterParticleSystemBindings();
    }
    void TearDown() override
    {
        // GetInstance keeps what it finds in this static field, so it is emptied before the scene
        // and its emitters go.
        Game::ParticleEmitters::instance = nullptr;
        // The delayed emission test stops time; this restores it even when an assertion ends that
        // test early.
        te::Time::set_timeScale(1.0f);
        PooledSceneTest::TearDown();
    }
    // A system whose main module starts particles at size 0.3, lifetime 1.5, colour (0.2, 0.4, 0.6, 0.8).
    ::ParticleSystem& MakeSystem(const char* name)
    {
        auto* system = static_cast<::ParticleSystem*>(AddComponent(*MakeGameObject(name), "ParticleSystem"));
        // These differ from the 0.7, 2.5 and red that the tests pass in, so a record shows whether
        // a value was given or taken from the main module.
        system->SetStartSize(MinMaxCurve(0.3f));
        system->SetStartLifetime(MinMaxCurve(1.5f));
        system->SetStartColor(MinMaxGradient(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f)));
        return *system;
    }
    // The scene's emitters over two systems.
    Game::ParticleEmitters* MakeEmitters()
    {
        systems[0] = &MakeSystem("Dust");
        systems[1] = &MakeSystem("Sparks");
        auto* emitters = AddGame<Game::ParticleEmitters>(*MakeGameObject("Emitters"), "ParticleEmitters");
        // A script array of references, each slot holding the wrapper of the native system at the
        // same index.
        osk::Array* array = osk::NewArray(te::ParticleSystem::GetClass(), 2);
        for (int i = 0; i < 2; ++i)
            osk::ArrayElements<te::ParticleSystem*>(array)[i] = Wrap<te::ParticleSystem>(systems[i]);
        emitters->systems = array;
        return emitters;
    }
    int Count(int system) const { return systems[system]->GetParticleCount(); }
    // New particles are appended, so the last record is the newest. The system must hold at least
    // one, or the index would be -1; callers check the count first.
    ParticleSystemParticle Last(int system) const { return systems[system]->GetParticle(Count(system) - 1); }

    ::ParticleSystem* systems[2] = {};
};

// A record's colour as its four channel bytes.
std::vector<int> ColourBytes(uint32_t colour)
{
    // Red sits in the lowest byte and alpha in the highest. The colour is unsigned, so the last
    // shift brings in zeros and needs no mask.
    return {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF), int(colour >> 24)};
}

// Compares a record with its expected start values. The single size has to appear on all three
// axes, and the label names the failing case, since many cases share these lines.
void ExpectStart(const ParticleSystemParticle& p, Vector3 position, Vector3 velocity, float size, float lifetime,
                 std::vector<int> colour, const std::string& what)
{
    EXPECT_FLOAT_EQ(p.position.x, position.x) << what;
    EXPECT_FLOAT_EQ(p.position.y, position.y) << what;
    EXPECT_FLOAT_EQ(p.position.z, position.z) << what;
    EXPECT_FLOAT_EQ(p.velocity.x, velocity.x) << what;
    EXPECT_FLOAT_EQ(p.velocity.y, velocity.y) << what;
    EXPECT_FLOAT_EQ(p.startSize.x, size) << what;
    EXPECT_FLOAT_EQ(p.startSize.y, size) << what;
    EXPECT_FLOAT_EQ(p.startSize.z, size) << what;
    EXPECT_FLOAT_EQ(p.startLifetime, lifetime) << what;
    EXPECT_EQ(ColourBytes(p.color), colour) << what;
}

TEST_F(ParticleEmitterTest, EachEmitFormOverridesWhatItIsGivenAndTakesTheMainModulesRest)
{
    Game::ParticleEmitters* emitters = MakeEmitters();
    const Vector3 at{1, 2, 3}, v{0, 4, 0}, still{0, 0, 0};
    const Color red{1, 0, 0, 1};
    // The main module's colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153 and 0.8
    // * 255 = 204.
    const std::vector<int> mainColour{51, 102, 153, 204}, redBytes{255, 0, 0, 255};
    // One row for each overload that emits a single particle. The lambdas share one signature and
    // ignore the arguments their overload does not take; as they capture nothing, they convert to
    // plain function pointers. The remaining fields are the values expected in the record.
    struct Case
    {
        const char* what;
        void (*emit)(Game::ParticleEmitters*, Vector3, Vector3, Color);
        Vector3 velocity;
        float size, lifetime;
        bool red;
    } cases[] = {
        {"everything", [](Game::ParticleEmitters* e, Vector3 p, Vector3 v, Color c) { e->Emit(1, p, v, 0.7f, 2.5f, c); },
         v, 0.7f, 2.5f, true},
        {"position, velocity", [](Game::ParticleEmitters* e, Vector3 p, Vector3 v, Color) { e->Emit(1, p, v); }, v,
         0.3f, 1.5f, false},
        {"position, velocity, lifetime",
         [](Game::ParticleEmitters* e, Vector3 p, Vector3 v, Color) { e->Emit(1, p, v, 2.5f); }, v, 0.3f, 2.5f, false},
        {"position, velocity, size, lifetime",
         [](Game::ParticleEmitters* e, Vector3 p, Vector3 v, Color) { e->Emit(1, p, v, 0.7f, 2.5f); }, v, 0.7f, 2.5f,
         false},
        {"position, size", [](Game::ParticleEmitters* e, Vector3 p, Vector3, Color) { e->Emit(1, p, 0.7f); }, still,
         0.7f, 1.5f, false},
        {"position, size, lifetime",
         [](Game::ParticleEmitters* e, Vector3 p, Vector3, Color) { e->Emit(1, p, 0.7f, 2.5f); }, still, 0.7f, 2.5f,
         false},
        {"position, size, colour",
         [](Game::ParticleEmitters* e, Vector3 p, Vector3, Color c) { e->Emit(1, p, 0.7f, c); }, still, 0.7f, 1.5f,
         true},
        {"position", [](Game::ParticleEmitters* e, Vector3 p, Vector3, Color) { e->Emit(1, p); }, still, 0.3f, 1.5f,
         false},
        {"position, colour", [](Game::ParticleEmitters* e, Vector3 p, Vector3, Color c) { e->Emit(1, p, c); }, still,
         0.3f, 1.5f, true},
    };
    for (const Case& c : cases)
    {
        // The system is not emptied between cases, so each one is measured against the count
        // before it.
        const int before = Count(1);
        c.emit(emitters, at, v, red);
        // Stops the test on a miss, because Last would otherwise return the particle of the case
        // before.
        ASSERT_EQ(Count(1), before + 1) << c.what;
        ExpectStart(Last(1), at, c.velocity, c.size, c.lifetime, c.red ? redBytes : mainColour, c.what);
    }
    // Every case above used index 1, so the other system must still be empty.
    EXPECT_EQ(Count(0), 0);
    // With two integers in front, the second is the number of particles: five at one position.
    emitters->Emit(0, 5, at);
    EXPECT_EQ(Count(0), 5);
    ExpectStart(Last(0), at, still, 0.3f, 1.5f, mainColour, "count, position");
}

TEST_F(ParticleEmitterTest, ColoursAreClampedAndTruncatedToBytes)
{
    Game::ParticleEmitters* emitters = MakeEmitters();
    emitters->Emit(0, Vector3{0, 0, 0}, Color{1.2f, -0.1f, 0.5f, 1.0f});
    const ParticleSystemParticle p = Last(0);
    // 1.2 is clamped to 1 and gives 255, -0.1 is clamped to 0, and 0.5 * 255 = 127.5 loses its
    // fraction; rounding would give 128.
    EXPECT_EQ(ColourBytes(p.color), (std::vector<int>{255, 0, 127, 255}));
}

TEST_F(ParticleEmitterTest, TheInstanceIsSearchedOnceWhileItLives)
{
    // With no emitters in the scene the search returns null. That result must not stick, as the
    // next call has to find the emitters made after it.
    EXPECT_EQ(Game::ParticleEmitters::GetInstance(), nullptr);
    Game::ParticleEmitters* first = MakeEmitters();
    EXPECT_EQ(Game::ParticleEmitters::GetInstance(), first);
    ::GameObject* secondObject = MakeGameObject("More");
    auto* second = AddGame<Game::ParticleEmitters>(*secondObject, "ParticleEmitters");
    // The second emitters are in the scene by now, but the instance found earlier is still alive
    // and is kept.
    EXPECT_EQ(Game::ParticleEmitters::GetInstance(), first);
    // Destroyed at once and not at the end of the frame, so the very next call meets a dead
    // instance and has to search again.
    te::Object::DestroyImmediate(te::Component::get_gameObject(first));
    EXPECT_EQ(Game::ParticleEmitters::GetInstance(), second);
}

TEST_F(ParticleEmitterTest, AnIndexWithoutASystemIsLoggedAndEmitsNothing)
{
    Game::ParticleEmitters* emitters = MakeEmitters();
    // One below the range, the first index past the two systems, and one far outside.
    for (int index : {-1, 2, 100})
    {
        // A new capture for each index, so a message logged for one cannot satisfy the check for
        // the next.
        LogCapture capture;
        emitters->Emit(index, Vector3{0, 0, 0});
        EXPECT_TRUE(capture.Contains("No particle system " + std::to_string(index))) << capture.Text();
    }
    EXPECT_EQ(Count(0) + Count(1), 0);
}

TEST_F(ParticleEmitterTest, SpreadsPlaceParticlesByMode)
{
    // A fixed seed makes the draws the same on every run.
    te::Random::InitState(3);
    const Vector3 p{10, 5, -2};
    Game::PositionSpread none{};
    none.mode = 0;
    none.radius = 3.0f;
    none.offset = Vector3{1, 1, 1};
    const Vector3 same = none.Apply(p);
    EXPECT_FLOAT_EQ(same.x, 10.0f); // the offset is ignored too
    EXPECT_FLOAT_EQ(same.y, 5.0f);
    // Both modes scatter around the point plus the offset: (10, 5, -2) + (1, 1, 1) = (11, 6, -1),
    // the centre subtracted below. Fifty draws in each mode must stay within the radius of 3.
    for (int mode : {1, 2})
    {
        Game::PositionSpread spread = none;
        spread.mode = mode;
        for (int i = 0; i < 50; ++i)
        {
            const Vector3 q = spread.Apply(p);
            const float dx = q.x - 11.0f, dy = q.y - 6.0f, dz = q.z + 1.0f;
            // Compares squares, 3 * 3 = 9, with a little room for rounding.
            EXPECT_LE(dx * dx + dy * dy + dz * dz, 9.0f + 1e-3f) << mode;
            // Mode 1 spreads within a horizontal disc, so the height stays that of the centre;
            // mode 2 may use all three axes.
            if (mode == 1)
            {
                EXPECT_FLOAT_EQ(q.y, 6.0f);
            }
        }
    }
}

TEST_F(ParticleEmitterTest, ARateStreamEmitsOnTheFirstFrameAfterItsIntervalAndDropsTheExcess)
{
    MakeEmitters();
    auto* spawner = AddGame<Game::ParticleSpawner>(*MakeGameObject("Smoke"), "ParticleSpawner");
    spawner->systemIndex = 0;
    spawner->mode = 2;
    spawner->count = 8; // one every 0.125 s: frames of 0.02 s pass it on the 7th
    std::vector<int> emitted;
    for (int frame = 1; frame <= 21; ++frame)
    {
        const int before = Count(0);
        RunFrame();
        if (Count(0) != before)
            emitted.push_back(frame);
    }
    // The seventh frame reaches 0.14 s, 0.015 past the interval. That excess is dropped, so the
    // next emission takes seven full frames again; carried over, it would fall on frame 13, where
    // 0.26 passes 0.25.
    EXPECT_EQ(emitted, (std::vector<int>{7, 14, 21}));
}

TEST_F(ParticleEmitterTest, ADistanceStreamEmitsOnlyForHorizontalTravel)
{
    MakeEmitters();
    auto* spawner = AddGame<Game::ParticleSpawner>(*MakeGameObject("Trail"), "ParticleSpawner");
    spawner->systemIndex = 1;
    spawner->mode = 1;
    spawner->size.value = 0.25f;
    spawner->particleLifetime.value = 2.0f;
    spawner->colour.colourA = Color{0, 1, 0, 1};
    te::Behaviour::set_enabled(spawner, false);
    te::Behaviour::set_enabled(spawner, true); // the start point is taken when enabled
    RunFrame();
    // Travel counts from the last emission, or from the start point before the first, and is
    // judged on x and z separately. The second move shows this: (0.4, 0.5) is about 0.64 away in a
    // straight line, yet neither axis exceeds 0.5 and nothing is emitted. The third passes on x
    // alone with 0.6. The fifth is 1.2 along z from there.
    struct Move
    {
        Vector3 to;
        bool emits;
    } moves[] = {
        {{0, 50, 0}, false},   // straight up
        {{0.4f, 0, 0.5f}, false},
        {{0.6f, 0, 0}, true},
        {{0.6f, -9, 0.5f}, false}, // 0.5 along z from the last emission: not more
        {{0.6f, 0, 1.2f}, true},
    };
    for (const Move& move : moves)
    {
        const int before = Count(1);
        // The spawner compares positions once a frame, so each move is followed by exactly one.
        spawner->SetPosition(move.to);
        RunFrame();
        EXPECT_EQ(Count(1) - before, move.emits ? 1 : 0) << move.to.x << "," << move.to.y << "," << move.to.z;
    }
    // The last move emitted, so the newest particle lies at that point, with the spawner's own
    // size, lifetime and colour.
    ExpectStart(Last(1), Vector3{0.6f, 0, 1.2f}, Vector3{0, 0, 0}, 0.25f, 2.0f, {0, 255, 0, 255}, "stream particle");
}

TEST_F(ParticleEmitterTest, BatchesComeFromTheStartFirstAndFromTheEnableAfterwards)
{
    MakeEmitters();
    ::GameObject& object = *MakeGameObject("Burst");
    auto* spawner = AddGame<Game::ParticleSpawner>(object, "ParticleSpawner");
    spawner->emitOnEnable = true;
    spawner->count = 3;
    spawner->size.value = 0.5f;
    spawner->particleLifetime.value = 1.0f;
    EXPECT_EQ(Count(0), 0); // enabled before any emitters were found
    // The first frame runs the spawner's start, which finds the emitters and sends the first batch
    // of three.
    RunFrame();
    EXPECT_EQ(Count(0), 3);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    // No frame runs between enabling and this check: once the emitters are known, the batch goes
    // out during the enable itself.
    EXPECT_EQ(Count(0), 6);
}

TEST_F(ParticleEmitterTest, ASpawnerDespawnsWhenItsAgePassesAFreshLifetimeDraw)
{
    MakeEmitters();
    for (bool random : {false, true})
    {
        SCOPED_TRACE(random ? "random lifetime" : "fixed lifetime");
        ::GameObject& object = *MakeGameObject("Puff");
        auto* spawner = AddGame<Game::ParticleSpawner>(object, "ParticleSpawner");
        spawner->autoDespawn = true;
        // With random off the lifetime is exactly this value and max plays no part; with random on
        // it is the lower end of the range up to max.
        spawner->particleLifetime.value = random ? 0.5f : 0.11f;
        spawner->particleLifetime.max = 1.5f;
        spawner->particleLifetime.random = random;
        te::Random::InitState(11);
        int frames = 0;
        // A hundred frames are 2 s, beyond the longest possible lifetime of 1.5 s, so a spawner
        // that never despawns ends the loop and fails the assertion after it.
        while (object.IsActive() && frames < 100)
        {
            RunFrame();
            ++frames;
        }
        ASSERT_FALSE(object.IsActive());
        if (!random)
        {
            EXPECT_EQ(frames, 6); // 0.12 is the first age above 0.11
        }
        else
        {
            // No draw is below 0.5, so the age must pass that first. None is above 1.5, so the
            // frame at 1.52 s is the last one possible.
            EXPECT_GT(frames * 0.02f, 0.5f);
            EXPECT_LE(frames * 0.02f, 1.52f);
        }
    }
}

TEST_F(ParticleEmitterTest, ASimpleSpawnerEmitsOnEnableAndByDistanceWithinItsRanges)
{
    MakeEmitters();
    ::GameObject& object = *MakeGameObject("Dust");
    auto* spawner = AddGame<Game::SimpleParticleSpawner>(object, "SimpleParticleSpawner");
    // The radius a new spawner starts with; the position check further down relies on it.
    EXPECT_FLOAT_EQ(spawner->spreadRadius, 0.5f);
    spawner->emitOnEnable = true;
    spawner->mode = 1;
    spawner->velocity = Vector3{0, 1, 0};
    RunFrame();
    // One particle and no more: the spawner has not moved, so the distance mode adds nothing to
    // the emission on enable.
    ASSERT_EQ(Count(0), 1);
    const ParticleSystemParticle p = Last(0);
    // The test sets neither size nor lifetime, so these bounds are the spawner's initial ranges.
    EXPECT_GE(p.startSize.x, 0.6f);
    EXPECT_LE(p.startSize.x, 1.0f);
    EXPECT_GE(p.startLifetime, 0.8f);
    EXPECT_LE(p.startLifetime, 1.0f);
    EXPECT_EQ(p.color & 0xFF, 255u);
    EXPECT_FLOAT_EQ(p.velocity.y, 1.0f);
    // The object is at the origin, so the squared distance may reach 0.5 * 0.5 = 0.25, plus some
    // rounding.
    EXPECT_LE(p.position.x * p.position.x + p.position.y * p.position.y + p.position.z * p.position.z, 0.25f + 1e-4f);
    spawner->SetPosition(Vector3{0, 0, 0.4f});
    RunFrame();
    EXPECT_EQ(Count(0), 1);
    // 0.6 from the start but just 0.2 from the previous position: the move to 0.4 emitted nothing,
    // so it did not reset the point that distance is measured from.
    spawner->SetPosition(Vector3{0, 0, 0.6f});
    RunFrame();
    EXPECT_EQ(Count(0), 2);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    EXPECT_EQ(Count(0), 3);
}

TEST_F(ParticleEmitterTest, ADelayedEmissionFiresOncePerActivationAfterItsDelay)
{
    MakeEmitters();
    RunFrame(); // past the clock's first frame, whose step the time scale does not reach
    ::GameObject& object = *MakeGameObject("Blast");
    auto* effect = AddGame<Game::DelayedEmissionEffect>(object, "DelayedEmissionEffect");
    osk::Array* entries = osk::NewArray(Game::EmissionEntry::GetClass(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // The entries are values stored in the array itself, so the reference writes straight into
        // the array's slot.
        Game::EmissionEntry& entry = osk::ArrayElements<Game::EmissionEntry>(entries)[i];
        entry.systemIndex = i;
        entry.size = 0.4f;
        entry.particleLifetime = 0.9f;
        // A different height for each entry, so the second one is recognised by its position: (3,
        // 0, 0) + (0, 1, 0) = (3, 1, 0).
        entry.offset = Vector3{0, static_cast<float>(i), 0};
        entry.colour = Color{1, 1, 1, 1};
    }
    effect->entries = entries;
    // Even without a delay the emission waits for a frame in which time moves forward.
    effect->delay = 0.0f;
    effect->SetPosition(Vector3{3, 0, 0});
    te::Time::set_timeScale(0.0f); // no positive time step: nothing yet
    RunFrames(2);
    EXPECT_EQ(Count(0) + Count(1), 0);
    te::Time::set_timeScale(1.0f);
    RunFrame();
    ASSERT_EQ(Count(0), 1);
    ASSERT_EQ(Count(1), 1);
    ExpectStart(Last(1), Vector3{3, 1, 0}, Vector3{0, 0, 0}, 0.4f, 0.9f, {255, 255, 255, 255}, "second entry");
    // Further frames add nothing: the emission has been spent for this activation.
    RunFrames(5);
    EXPECT_EQ(Count(0), 1);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    // Switching the object off and on arms the effect again, and one frame is enough as the delay
    // is zero.
    RunFrame();
    EXPECT_EQ(Count(0), 2);
}
} // namespace
