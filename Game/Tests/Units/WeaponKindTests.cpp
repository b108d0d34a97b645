// Weapon kinds: hitscan guns and beam weapons ray-test the target's own collider and deal their
// damage at once (a miss leaves them ready), guns send a tracer from their muzzles in turn, beams
// show their segments for a while with a looping sound; missile and shell launchers release one
// projectile per muzzle from a random muzzle on, shotInterval apart, that damage what they hit.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/PhysicsSceneFixture.h"
#include "Game/Units/Weapons/BeamWeapon.h"
#include "Game/Units/Weapons/HitscanGun.h"
#include "Game/Units/Weapons/HoldingTurret.h"
#include "Game/Units/Weapons/MissileLauncher.h"
#include "Game/Units/Weapons/MuzzleList.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Weapons/ShellLauncher.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Game/Units/Weapons/Tracer.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace gametests
{
// The muzzle index of every Shot, as the weapon effects would read it.
std::vector<int>& ShotMuzzles()
{
    // A function-local static, shared by every counter and alive for the whole run. Entries are
    // appended in the order the shots leave, which is what the tests compare.
    static std::vector<int> muzzles;
    return muzzles;
}

// GameTests.ShotCounter: counts Shot and Fired and notes the muzzle each shot left from.
struct ShotCounter : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t shots;
    int32_t fired;
    void OnShot(Game::WeaponBase* weapon)
    {
        // Counted before the casts, so a weapon that is neither a gun nor a volley launcher still
        // raises shots but adds nothing to ShotMuzzles.
        ++shots;
        // Relies on Shot being raised before the gun advances shotCount: the first shot must note
        // muzzle 0, although shotCount reads 1 once Fire has returned.
        if (auto* gun = static_cast<Game::HitscanGun*>(osk::IsInstance(weapon, Game::HitscanGun::GetClass())))
            Note(gun->muzzles, gun->shotCount);
        if (auto* launcher =
                static_cast<Game::VolleyLauncher*>(osk::IsInstance(weapon, Game::VolleyLauncher::GetClass())))
            Note(launcher->muzzles, launcher->shotIndex);
    }
    static void Note(osk::Array* muzzles, int32_t index)
    {
        const int32_t count = Game::MuzzleCount(muzzles);
        // The index may run past the end, so it wraps: index 2 over two muzzles is muzzle 0 again.
        // With no muzzles -1 is noted, which also keeps the remainder from dividing by zero.
        ShotMuzzles().push_back(count > 0 ? index % count : -1);
    }
    void OnFired(Game::WeaponBase*) { ++fired; }
};

OSK_DEFINE_CLASS(ShotCounter, kImageName, kNamespace)
{
    OSK_FIELD(shots);
    OSK_FIELD(fired);
    OSK_METHOD(OnShot, "weapon");
    OSK_METHOD(OnFired, "weapon");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::CombatUnit;
using Game::WeaponBase;
using gametests::ShotCounter;
using gametests::ShotMuzzles;
using gametests::Target;
using te::Quaternion;
using te::Vector3;

const Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

class WeaponKindTest : public PhysicsSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, te::kPhysicsModuleImageName, te::kAudioModuleImageName};
    }
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        RegisterAudioBindings();
        // The list is static and outlives a test, so without this the next test would find the
        // muzzles of the previous one in front of its own.
        ShotMuzzles().clear();
        // One slot that holds the current counter through a Ref, since m_Counter itself is a plain
        // pointer.
        m_Keep = osk::NewArray(ShotCounter::GetClass(), 1);
    }

    // A weapon of the class at the origin facing +z, ready, its events counted.
    template <class T>
    T* MakeWeapon(const char* className, float damage, float cooldown)
    {
        // T gives only the static type of the result; the class created is the one named by
        // className, so tables of cases can ask for WeaponBase and pass different names.
        T* weapon = AddGame<T>(*MakeGameObject(className), className);
        weapon->damage = damage;
        weapon->cooldown = cooldown;
        weapon->range = 20.0f;
        weapon->ownerSerial = 77;
        // Guns and launchers take on a full cooldown when they become active, so it is cleared
        // after the component was added; otherwise the first Fire of a test could be refused.
        weapon->cooldownLeft = 0.0f;
        // Each call makes a new counter and puts it in the slot of the last one. m_Counter
        // therefore belongs to the weapon made last, and loops over cases start from zero counts.
        m_Counter = static_cast<ShotCounter*>(osk::AllocateObject(ShotCounter::GetClass()));
        osk::ArrayElements<ShotCounter*>(m_Keep.Get())[0] = m_Counter;
        weapon->Shot.template Subscribe<&ShotCounter::OnShot>(m_Counter);
        weapon->Fired.template Subscribe<&ShotCounter::OnFired>(m_Counter);
        return weapon;
    }
    // Muzzle points at (x, 1, 0) for each x, facing +z.
    osk::Array* Muzzles(std::vector<float> xs)
    {
        // The order of xs is the order of the muzzle indices, on which the expected firing
        // sequences depend.
        osk::Array* muzzles = osk::NewArray(te::Transform::GetClass(), static_cast<int64_t>(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i)
        {
            te::Transform* muzzle = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Muzzle")));
            te::Transform::set_position(muzzle, Vector3{xs[i], 1.0f, 0.0f});
            osk::ArrayElements<te::Transform*>(muzzles)[i] = muzzle;
        }
        return muzzles;
    }
    // A unit with a solid box of the size at the position.
    Target* MakeTarget(Vector3 position, Vector3f size = Vector3f(2.0f, 4.0f, 2.0f), bool collider = true)
    {
        ::GameObject* gameObject = MakeGameObject("Target");
        Target* target = AddTestScript<Target>(*gameObject, "Target");
        target->SetPosition(position);
        if (collider)
            AddBox(*gameObject, size, false);
        return target;
    }
    // A prefab of the class, inactive so that only its copies run.
    template <class T>
    T* Prefab(const char* name, const char* className)
    {
        T* behaviour = AddGame<T>(*MakeGameObject(name), className);
        // Being inactive also keeps the prefab out of GameObject::Find. Its copies keep the name,
        // so a search by name finds a spawned copy or nothing.
        te::GameObject::SetActive(te::Component::get_gameObject(behaviour), false);
        return behaviour;
    }
    // A missile or shell prefab with a small trigger sphere on a kinematic body.
    template <class T>
    T* FlyingPrefab(const char* name, const char* className, float speed)
    {
        T* prefab = Prefab<T>(name, className);
        ::GameObject& gameObject = *static_cast<::GameObject*>(
            ::Object::IDToPointer(te::Object::GetInstanceID(te::Component::get_gameObject(prefab))));
        // The shape helpers take the engine's own object, not the script wrapper, hence the lookup
        // by instance ID above.
        AddSphere(gameObject, 0.25f, true);
        AddKinematicBody(gameObject);
        prefab->speed = speed;
        // Both limits lie far beyond any target used here, at most 12 units away, so a projectile
        // is not ended by range or height before it can hit.
        prefab->maxRange = 100.0f;
        prefab->minHeight = -100.0f;
        return prefab;
    }
    // Called through the virtual slot, so the kind's own Fire runs although the pointer is a
    // WeaponBase.
    static void Fire(WeaponBase* weapon, CombatUnit* target) { osk::CallVirtual<&WeaponBase::Fire>(weapon, target); }
    // Seeds the random state so that the next RangeInt(0, count) answers the wanted index.
    static void SeedForIndex(int32_t count, int32_t wanted)
    {
        // Tries seeds 1 to 999 and draws once from each until the draw matches. This holds only if
        // the code under test makes the same draw, RangeInt(0, count), first.
        for (int32_t seed = 1; seed < 1000; ++seed)
        {
            te::Random::InitState(seed);
            if (te::Random::RangeInt(0, count) == wanted)
            {
                // The trial draw has advanced the state, so the same seed is set again to make the
                // next draw repeat it.
                te::Random::InitState(seed);
                return;
            }
        }
        // FAIL leaves only this function, which must return void for it; the calling test records
        // the failure and runs on.
        FAIL() << "no seed gives " << wanted;
    }
    static void Reactivate(te::Component* component)
    {
        // Off, then on, so that the weapon goes through becoming active again with its fields as
        // they were, like one taken from a pool a second time.
        te::GameObject::SetActive(te::Component::get_gameObject(component), false);
        te::GameObject::SetActive(te::Component::get_gameObject(component), true);
    }

    ShotCounter* m_Counter = nullptr;
    osk::Ref<osk::Array> m_Keep;
};

TEST_F(WeaponKindTest, AHitscanGunHitsTheTargetsColliderAtOnceAndSendsATracerFromEachMuzzleInTurn)
{
    auto* gun = MakeWeapon<Game::HitscanGun>("HitscanGun", 10.0f, 0.5f);
    // The bonus is relative to the base damage: 10 * (1 + 0.1 * 2) = 12.
    gun->level = 2;
    gun->muzzles = Muzzles({-1.0f, 1.0f});
    auto* tracer = Prefab<Game::Tracer>("Tracer", "Tracer");
    tracer->spread = 0.0f;
    gun->tracer = tracer;
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 6.0f});
    RunFrame();

    Fire(gun, target);
    // Level 2: 10 % more per level.
    EXPECT_FLOAT_EQ(target->damageTaken, 12.0f);
    // The ownerSerial that MakeWeapon set travels with the damage as its source.
    EXPECT_EQ(target->lastSource, 77);
    // The box is 2 deep around z = 6, so it spans 5 to 7.
    EXPECT_NEAR(target->lastPoint.z, 5.0f, 1e-4f); // the box's near face
    EXPECT_NEAR(target->lastPoint.y, 1.0f, 1e-4f); // the ray is raised by one unit
    EXPECT_EQ(m_Counter->shots, 1);
    EXPECT_EQ(m_Counter->fired, 1);
    EXPECT_EQ(gun->shotCount, 1);
    te::GameObject* sent = te::GameObject::Find(osk::NewString("Tracer"));
    ASSERT_NE(sent, nullptr);
    auto* copy = te::GameObject::GetComponent<Game::Tracer>(sent);
    // This is the length of the ray from the gun, not of the line from the muzzle to the hit
    // point: from (-1, 1, 0) to (0, 1, 5) would be about 5.1.
    EXPECT_NEAR(copy->distance, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(copy->GetPosition().x, -1.0f);

    // Cooling down: no second hit.
    Fire(gun, target);
    EXPECT_EQ(target->hits, 1);

    // Three shots over two muzzles: 0, 1, 0.
    for (int i = 0; i < 2; ++i)
    {
        // A frame lasts 0.02 s, so 26 frames are 0.52 s, just past the cooldown of 0.5 s.
        RunFrames(26);
        Fire(gun, target);
    }
    EXPECT_EQ(target->hits, 3);
    EXPECT_EQ(ShotMuzzles(), std::vector<int>({0, 1, 0}));
}

TEST_F(WeaponKindTest, AHitscanGunThatMissesDealsNothingAndStaysReady)
{
    struct Case
    {
        const char* name;
        Vector3 position;
        Vector3f size;
        bool collider;
        const char* logged;
    };
    // The first box starts at z = 24, past the range of 20. The second reaches up to y = 0.5 while
    // the ray runs at y = 1. The third spans x = 2 to 4 while the ray stays at x = 0, which shows
    // that the ray follows the gun's own forward direction and does not turn to the target.
    const Case cases[] = {
        {"beyond range", Vector3{0.0f, 0.0f, 25.0f}, Vector3f(2.0f, 4.0f, 2.0f), true, nullptr},
        {"under the raised ray", Vector3{0.0f, 0.0f, 6.0f}, Vector3f(2.0f, 1.0f, 2.0f), true, nullptr},
        {"beside the ray", Vector3{3.0f, 0.0f, 6.0f}, Vector3f(2.0f, 4.0f, 2.0f), true, nullptr},
        {"without a collider", Vector3{0.0f, 0.0f, 6.0f}, Vector3f(2.0f, 4.0f, 2.0f), false, "no collider"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* gun = MakeWeapon<Game::HitscanGun>("HitscanGun", 10.0f, 1.0f);
        gun->muzzles = Muzzles({0.0f});
        Target* target = MakeTarget(c.position, c.size, c.collider);
        RunFrame();
        // Opened after the setup, so that only what is logged from here on can satisfy the check.
        LogCapture capture;
        Fire(gun, target);
        EXPECT_EQ(target->hits, 0);
        EXPECT_EQ(m_Counter->shots, 0);
        EXPECT_EQ(m_Counter->fired, 0);
        // A miss must not spend the cooldown, nor advance shotCount, so the next shot would still
        // leave from muzzle 0.
        EXPECT_TRUE(gun->IsReady());
        EXPECT_EQ(gun->shotCount, 0);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        }
        // Objects of a finished case stay in the scene; switching them off keeps them out of the
        // cases that follow.
        te::GameObject::SetActive(te::Component::get_gameObject(target), false);
        te::GameObject::SetActive(te::Component::get_gameObject(gun), false);
    }
    // No target at all is refused the same way.
    auto* gun = MakeWeapon<Game::HitscanGun>("HitscanGun", 10.0f, 1.0f);
    LogCapture capture;
    Fire(gun, nullptr);
    EXPECT_EQ(m_Counter->fired, 0);
    EXPECT_TRUE(capture.Contains("no target")) << capture.Text();
}

TEST_F(WeaponKindTest, AGunWithoutMuzzlesStillHitsButSendsNoTracer)
{
    auto* gun = MakeWeapon<Game::HitscanGun>("HitscanGun", 10.0f, 1.0f);
    // A tracer is set on purpose: its absence at the end is then due to the missing muzzles and
    // not to a missing prefab.
    gun->tracer = Prefab<Game::Tracer>("Tracer", "Tracer");
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 6.0f});
    RunFrame();
    EXPECT_EQ(gun->GetMuzzle(), nullptr);
    Fire(gun, target);
    EXPECT_FLOAT_EQ(target->damageTaken, 10.0f);
    EXPECT_EQ(m_Counter->shots, 1);
    // The inactive prefab is not found by name, so null means that no copy was spawned.
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Tracer")), nullptr);
}

TEST_F(WeaponKindTest, WeaponsBecomingActiveWaitAFullCooldownExceptTheBeam)
{
    struct Case
    {
        const char* className;
        bool waits;
    };
    for (Case c : {Case{"HitscanGun", true}, Case{"MissileLauncher", true}, Case{"ShellLauncher", true},
                   Case{"BeamWeapon", false}})
    {
        SCOPED_TRACE(c.className);
        auto* weapon = MakeWeapon<WeaponBase>(c.className, 5.0f, 0.7f);
        // MakeWeapon has cleared the cooldown, so whatever is left after this call comes from
        // becoming active.
        Reactivate(weapon);
        EXPECT_EQ(weapon->IsReady(), !c.waits);
        if (c.waits)
        {
            EXPECT_FLOAT_EQ(weapon->cooldownLeft, 0.7f);
        }
        te::GameObject::SetActive(te::Component::get_gameObject(weapon), false);
    }
}

TEST_F(WeaponKindTest, ABeamHitShowsEverySegmentForItsDurationWithOneLoopingSound)
{
    // The cooldown of 0.04 s is shorter than the beam duration of 0.1 s, so a second hit can land
    // while the segments of the first still show.
    auto* beam = MakeWeapon<Game::BeamWeapon>("BeamWeapon", 4.0f, 0.04f);
    beam->beamDuration = 0.1f;
    std::vector<::LineRenderer*> lines;
    beam->beams = osk::NewArray(Game::BeamSegment::GetClass(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* segment = AddGame<Game::BeamSegment>(*MakeGameObject("Segment"), "BeamSegment");
        lines.push_back(static_cast<::LineRenderer*>(AddComponent(*MakeGameObject("Line"), "LineRenderer")));
        // Two points per line: point 1 is the far end, which has to lie at the hit.
        lines.back()->SetPositionCount(2);
        segment->line = Wrap<te::LineRenderer>(lines.back());
        osk::ArrayElements<Game::BeamSegment*>(beam->beams)[i] = segment;
    }
    auto* source = static_cast<::AudioSource*>(AddComponent(*MakeGameObject("Hum"), "AudioSource"));
    // A short clip that does not loop shows whether a playing sound was started again.
    ::AudioClip* clip = StartSounds().MakeClip(0.1f);
    source->SetClip(clip);
    beam->sound = Wrap<te::AudioSource>(source);
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 6.0f});
    RunFrame();

    Fire(beam, target);
    EXPECT_FLOAT_EQ(target->damageTaken, 4.0f);
    EXPECT_EQ(m_Counter->shots, 1);
    for (::LineRenderer* line : lines)
    {
        EXPECT_TRUE(line->GetEnabled());
        EXPECT_NEAR(line->GetPosition(1).z, 5.0f, 1e-4f);
    }
    EXPECT_TRUE(source->IsPlaying());

    // A second hit while they show resets their time but leaves the playing sound alone: the
    // clip ends 0.1 s after the first hit.
    RunFrames(3);
    // Three frames, 0.06 s, after the first hit. The clip is due to end at 0.10 s, the renewed
    // beams at 0.16 s.
    Fire(beam, target);
    EXPECT_EQ(target->hits, 2);
    EXPECT_FLOAT_EQ(beam->beamLeft, 0.1f);
    RunFrames(3);
    // At 0.12 s the clip is over. Had the second hit restarted it, it would play until 0.16 s.
    EXPECT_FALSE(source->IsPlaying()) << "the sound was started again";
    RunFrame();
    // At 0.14 s the lines still show, past the 0.10 s the first hit alone would have given them;
    // two frames later, at 0.18 s, they are gone.
    EXPECT_TRUE(lines[0]->GetEnabled());
    RunFrames(2);
    for (::LineRenderer* line : lines)
        EXPECT_FALSE(line->GetEnabled());

    // A looping sound stops when the beams go.
    source->SetLoop(true);
    Fire(beam, target);
    EXPECT_TRUE(source->IsPlaying());
    RunFrames(6);
    EXPECT_FALSE(lines[1]->GetEnabled());
    EXPECT_FALSE(source->IsPlaying());

    // Taken again mid-hit, the weapon stops its sound and forgets the beams' time.
    Fire(beam, target);
    EXPECT_TRUE(source->IsPlaying());
    Reactivate(beam);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(beam->beamLeft, 0.0f);
}

TEST_F(WeaponKindTest, AMissileVolleyStartsAtARandomMuzzleAndItsMissilesCarryTheBaseDamage)
{
    auto* launcher = MakeWeapon<Game::MissileLauncher>("MissileLauncher", 10.0f, 3.0f);
    // The level is raised to show that missiles ignore it: three hits give 30 in all, where a
    // bonus of 10 % per level would give 39.
    launcher->level = 3;
    launcher->muzzles = Muzzles({-1.0f, 0.0f, 1.0f});
    launcher->projectile = FlyingPrefab<Game::HomingMissile>("Missile", "HomingMissile", 15.0f);
    auto* flash = Prefab<Game::TimedEffect>("Flash", "TimedEffect");
    // Long enough for the flash to be still there when it is looked up by name.
    flash->lifetime = 100.0f;
    launcher->muzzleEffect = flash;
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 12.0f});
    RunFrame();

    // Seeded directly before Fire, because any other draw in between would shift the starting
    // muzzle.
    SeedForIndex(3, 2);
    Fire(launcher, target);
    EXPECT_EQ(launcher->shotIndex, 2);
    EXPECT_EQ(launcher->volleyLeft, 3);
    EXPECT_EQ(launcher->target.Get(), target);
    // Fired is raised once when the volley starts, Shot at each release, so no shot has been
    // counted yet.
    EXPECT_EQ(m_Counter->fired, 1);
    EXPECT_EQ(m_Counter->shots, 0);
    // The first shot leaves in the next frame with its muzzle flash at muzzle 2, the others 0.1 s
    // (5 frames) apart.
    RunFrame();
    EXPECT_EQ(m_Counter->shots, 1);
    te::GameObject* shown = te::GameObject::Find(osk::NewString("Flash"));
    ASSERT_NE(shown, nullptr);
    // x = 1 is the position of muzzle 2, the seeded start.
    EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(shown)).x, 1.0f);
    // One entry per frame after the first shot: the second shot falls on the 5th frame and the
    // third on the 10th.
    const int shotsAfter[] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3};
    for (int expected : shotsAfter)
    {
        RunFrame();
        EXPECT_EQ(m_Counter->shots, expected);
    }
    // From muzzle 2 the volley wraps to 0 and then 1, using each muzzle once.
    EXPECT_EQ(ShotMuzzles(), std::vector<int>({2, 0, 1}));
    EXPECT_EQ(m_Counter->fired, 1);
    EXPECT_EQ(launcher->volleyLeft, 0);

    // 1.2 s at speed 15 covers 18 units, enough for the last missile to reach the box 11 units
    // away.
    RunFrames(60);
    EXPECT_EQ(target->hits, 3);
    EXPECT_FLOAT_EQ(target->damageTaken, 30.0f);
    EXPECT_EQ(target->lastSource, 77);
    // All three missiles have gone back to the pool under the prefab's name after their hits.
    EXPECT_EQ(Game::ObjectPool::CountWaiting(osk::NewString("Missile")), 3);
}

TEST_F(WeaponKindTest, AShellVolleyFliesAlongTheMuzzlesAndItsShellsCarryTheUpgradeBonus)
{
    auto* launcher = MakeWeapon<Game::ShellLauncher>("ShellLauncher", 10.0f, 3.0f);
    launcher->level = 3;
    // Two frames apart: the shells leave in frames 1 and 3, so three frames are enough for both.
    launcher->shotInterval = 0.04f;
    // Both muzzles lie within the target's half width of 1, so shells flying straight ahead hit it
    // without homing.
    launcher->muzzles = Muzzles({-0.5f, 0.5f});
    launcher->projectile = FlyingPrefab<Game::Shell>("Shell", "Shell", 20.0f);
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 10.0f});
    RunFrame();

    SeedForIndex(2, 1);
    Fire(launcher, nullptr); // shells need no target
    EXPECT_EQ(launcher->volleyLeft, 2);
    RunFrames(3);
    EXPECT_EQ(m_Counter->shots, 2);
    EXPECT_EQ(ShotMuzzles(), std::vector<int>({1, 0}));
    RunFrames(40);
    EXPECT_EQ(target->hits, 2);
    // Each shell carries 10 * (1 + 0.1 * 3) = 13, unlike the missiles, which stay at the base
    // damage.
    EXPECT_NEAR(target->damageTaken, 2.0f * 13.0f, 1e-4f);
    EXPECT_EQ(Game::ObjectPool::CountWaiting(osk::NewString("Shell")), 2);
}

TEST_F(WeaponKindTest, AVolleyCutShortByDeactivationIsNotResumed)
{
    auto* launcher = MakeWeapon<Game::ShellLauncher>("ShellLauncher", 10.0f, 1.0f);
    launcher->muzzles = Muzzles({-1.0f, 0.0f, 1.0f});
    launcher->projectile = FlyingPrefab<Game::Shell>("Shell", "Shell", 20.0f);
    Fire(launcher, nullptr);
    // One frame releases the first of three shells; the other two are still pending when the
    // launcher is switched off.
    RunFrame();
    EXPECT_EQ(m_Counter->shots, 1);
    Reactivate(launcher);
    EXPECT_EQ(launcher->volleyLeft, 0);
    // Becoming active starts a full cooldown as well as dropping the rest of the volley.
    EXPECT_FLOAT_EQ(launcher->cooldownLeft, 1.0f);
    RunFrames(20);
    EXPECT_EQ(m_Counter->shots, 1);
}

TEST_F(WeaponKindTest, LaunchersWithoutMuzzlesOrATargetRefuseToFireAndSayWhy)
{
    struct Case
    {
        const char* className;
        bool muzzles;
        bool target;
        const char* logged;
    };
    // The shell case has no target either, yet the missing muzzles must be the logged reason,
    // since shells fire without a target.
    const Case cases[] = {
        {"MissileLauncher", false, true, "no muzzles"},
        {"ShellLauncher", false, false, "no muzzles"},
        {"MissileLauncher", true, false, "no target"},
    };
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 6.0f});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + c.logged);
        auto* weapon = MakeWeapon<WeaponBase>(c.className, 5.0f, 1.0f);
        if (c.muzzles)
            static_cast<Game::VolleyLauncher*>(weapon)->muzzles = Muzzles({0.0f});
        LogCapture capture;
        Fire(weapon, c.target ? target : nullptr);
        // A volley's first shot leaves a frame after Fire, so frames must pass before zero shots
        // proves anything.
        RunFrames(3);
        EXPECT_EQ(m_Counter->fired, 0);
        EXPECT_EQ(m_Counter->shots, 0);
        EXPECT_TRUE(weapon->IsReady());
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        te::GameObject::SetActive(te::Component::get_gameObject(weapon), false);
    }
}

TEST_F(WeaponKindTest, AKindFiresOnlyOnceItsTurretIsAimed)
{
    auto* gun = MakeWeapon<Game::HitscanGun>("HitscanGun", 10.0f, 0.1f);
    gun->muzzles = Muzzles({0.0f});
    auto* turret = AddGame<Game::HoldingTurret>(*MakeGameObject("Turret"), "HoldingTurret");
    gun->turret = turret;
    Target* target = MakeTarget(Vector3{0.0f, 0.0f, 6.0f});
    RunFrame();
    // To the left of the gun, a quarter turn from +z, so the turret cannot be aimed yet when Fire
    // follows in the same frame.
    gun->AimAt(Vector3{-1.0f, 0.0f, 0.0f});
    Fire(gun, target);
    EXPECT_EQ(target->hits, 0);
    RunFrames(30);
    // Checked by itself so that a turret still turning after 30 frames (0.6 s) is told apart from
    // a missed shot.
    ASSERT_TRUE(gun->CanFire());
    Fire(gun, target);
    // The target lies along +z while the turret points to -x: the turret only permits the shot,
    // and the ray still follows the gun's own object.
    EXPECT_EQ(target->hits, 1);
}
TEST_F(WeaponKindTest, APooledCopyOfAWeaponFiresFromItsOwnMuzzles)
{
    auto* prefab = Prefab<Game::HitscanGun>("Gun", "HitscanGun");
    ::GameObject* muzzle = MakeGameObject("Muzzle");
    te::Transform* muzzleTransform = te::GameObject::get_transform(Wrap<te::GameObject>(muzzle));
    // Parented without keeping the world position, so that the local position set next is the
    // plain offset from the gun.
    te::Transform::SetParent(muzzleTransform, prefab->GetTransform(), false);
    te::Transform::set_localPosition(muzzleTransform, Vector3{0.0f, 1.0f, 1.2f});
    prefab->muzzles = osk::NewArray(te::Transform::GetClass(), 1);
    osk::ArrayElements<te::Transform*>(prefab->muzzles)[0] = muzzleTransform;

    auto* copy = prefab->Spawn<Game::HitscanGun>(Vector3{5.0f, 0.0f, 0.0f}, kNoTurn);
    ASSERT_NE(copy, nullptr);
    te::Transform* own = copy->GetMuzzle();
    ASSERT_NE(own, nullptr);
    // The copy's muzzle array must refer to the copy's own child. If it still held the prefab's
    // transform, shots would leave from the prefab's place.
    EXPECT_NE(own, muzzleTransform);
    EXPECT_EQ(te::Transform::get_parent(own), copy->GetTransform());
    // Spawn position plus local offset: x = 5 + 0 and z = 0 + 1.2.
    EXPECT_NEAR(te::Transform::get_position(own).x, 5.0f, 1e-5f);
    EXPECT_NEAR(te::Transform::get_position(own).z, 1.2f, 1e-5f);
}
} // namespace
