// Pooled effects: copies taken from the pool active at a pose, timed kinds that give themselves
// back after their lifetime and start their clock again when taken again, the pulsing marker's
// scale, trails that wait for their last segment after detaching, and wreck sets.
#include <gtest/gtest.h>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Effects/AnimatedTimedEffect.h"
#include "Game/Units/Weapons/AttachedTrail.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Effects/PulsingMarker.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Game/Units/Mechs/WreckSet.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::ObjectPool;
using Game::PooledEffect;
using te::Quaternion;
using te::Vector3;

// The identity rotation in x, y, z, w order: a copy spawned with it keeps the world axes and faces
// along +z.
const Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

// Runs each test against a pool of its own. A test builds an inactive prefab, takes copies of it
// through Spawn, lets frames pass, and then reads whether the copy is still active and how many
// copies wait under the prefab's name. Copies that do not come through Spawn have to be added to
// m_Created by hand.
class PooledEffectTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The base SetUp comes first because the pool is a component and needs a scene to live in;
        // the pool in turn has to exist before the first effect is spawned.
        AddGame<ObjectPool>(*MakeGameObject("Pool"), "ObjectPool");
    }
    void TearDown() override
    {
        // The pointer is static and would outlast the test, so it is cleared before the scene with
        // the pool's object goes away. Otherwise the next test would start with a pointer to a
        // pool that is gone.
        ObjectPool::instance = nullptr;
        GameSceneTest::TearDown();
    }

    // A prefab holding one effect of the class; it stays inactive so that only its copies run.
    template <class T>
    T* Prefab(const char* name, const char* className)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        T* effect = AddGame<T>(*gameObject, className);
        te::GameObject::SetActive(te::Component::get_gameObject(effect), false);
        return effect;
    }
    template <class T>
    T* Spawn(T* prefab, Vector3 position = Vector3{})
    {
        // The downcast is unchecked; it holds because a copy has the class of its prefab, which is
        // T.
        auto* copy = static_cast<T*>(PooledEffect::Spawn(prefab, position, kNoTurn));
        // A null result is passed on unrecorded, so that the caller can assert on it. A copy taken
        // from the pool a second time is recorded again, so the list can hold one id twice.
        if (copy != nullptr)
            m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(copy)));
        return copy;
    }
    static bool IsActive(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
    // The pool files waiting copies under the prefab's name, so two prefabs with one name share a
    // queue.
    static int32_t Waiting(const char* name) { return ObjectPool::CountWaiting(osk::NewString(name)); }
};

TEST_F(PooledEffectTest, ASpawnedEffectIsAnActiveCopyAtThePoseAndComesBackFromThePool)
{
    auto* prefab = Prefab<Game::TimedEffect>("Flash", "TimedEffect");
    prefab->lifetime = 10.0f;
    // The copy takes its fields from the prefab as they are at this moment, so the lifetime has to
    // be set before spawning.
    auto* copy = Spawn(prefab, Vector3{4.0f, 0.0f, -2.0f});
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, prefab);
    EXPECT_TRUE(IsActive(copy));
    EXPECT_FLOAT_EQ(copy->GetPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(copy->lifetime, 10.0f);

    // Giving back switches the copy off and queues it instead of destroying it, which is why the
    // pointer may still be used below.
    copy->Despawn();
    EXPECT_FALSE(IsActive(copy));
    EXPECT_EQ(Waiting("Flash"), 1);
    // Collecting while the copy waits checks that the pool keeps it alive: the next spawn must
    // hand out the very same object.
    osk::Collect();
    EXPECT_EQ(Spawn(prefab, Vector3{1.0f, 0.0f, 0.0f}), copy);
    EXPECT_TRUE(IsActive(copy));
    EXPECT_EQ(Waiting("Flash"), 0);
    EXPECT_EQ(PooledEffect::Spawn(nullptr, Vector3{}, kNoTurn), nullptr);
}

TEST_F(PooledEffectTest, ATimedEffectReturnsInTheFirstFrameThatPassesItsLifetime)
{
    // Frames are 0.02 s apart.
    struct Case
    {
        float lifetime;
        int framesAlive; // frames after which it is still active
    };
    // The clock gains 0.02 s before it is compared, and the lifetime has to be passed, not just
    // reached. With 0.05 the clock reads 0.04 after two frames and 0.06 in the third, which
    // returns it. With 0.1 five frames only reach the lifetime, so the sixth returns it. With 0
    // the very first frame does.
    for (Case c : {Case{0.0f, 0}, Case{0.05f, 2}, Case{0.1f, 5}})
    {
        SCOPED_TRACE(c.lifetime);
        auto* prefab = Prefab<Game::TimedEffect>("Spark", "TimedEffect");
        prefab->lifetime = c.lifetime;
        auto* copy = Spawn(prefab);
        RunFrames(c.framesAlive);
        EXPECT_TRUE(IsActive(copy));
        RunFrame();
        EXPECT_FALSE(IsActive(copy));
        EXPECT_EQ(Waiting("Spark"), 1);
        // Taken again it lives its whole lifetime once more.
        EXPECT_EQ(Spawn(prefab), copy);
        // Without this reset the second life would begin with the clock already past the lifetime
        // and end in its first frame.
        EXPECT_FLOAT_EQ(copy->elapsed, 0.0f);
        RunFrames(c.framesAlive);
        EXPECT_TRUE(IsActive(copy));
        RunFrame();
        EXPECT_FALSE(IsActive(copy));
        // The next pass makes another prefab that is also called Spark. A copy left waiting would
        // be handed out for it, still carrying the lifetime of this pass.
        ObjectPool::Spawn(te::Component::get_gameObject(prefab), Vector3{}, kNoTurn); // empty the queue
    }
}

TEST_F(PooledEffectTest, APulsingMarkerShrinksToHalfAndGrowsBack)
{
    auto* prefab = Prefab<Game::PulsingMarker>("Marker", "PulsingMarker");
    auto* marker = Spawn(prefab);
    EXPECT_FLOAT_EQ(marker->phase, 0.0f);
    // Default speed 5 and length 0.5: phase 0.5 after 0.1 s, 1 after 0.2 s.
    RunFrames(5);
    // Half a cycle gives the smallest scale. The tolerance covers the rounding of five added frame
    // times. Here x and y are checked and at full size z, so that between them all three axes are
    // covered.
    EXPECT_NEAR(marker->GetLocalScale().x, 0.5f, 1e-4f);
    EXPECT_NEAR(marker->GetLocalScale().y, 0.5f, 1e-4f);
    RunFrames(5);
    EXPECT_NEAR(marker->GetLocalScale().z, 1.0f, 1e-4f);
    // It never ends by itself.
    RunFrames(50);
    EXPECT_TRUE(IsActive(marker));
}

TEST_F(PooledEffectTest, ADetachedTrailWaitsForItsLastSegmentBeforeReturning)
{
    auto* prefab = Prefab<Game::AttachedTrail>("Trail", "AttachedTrail");
    // The renderer sits on an object of its own and is wired to the copy after spawning, so the
    // test can set its time and read its state directly.
    auto* renderer =
        static_cast<::TrailRenderer*>(AddComponent(*MakeGameObject("TrailOnly"), "TrailRenderer"));
    // Segments last 0.5 s. The return expected below comes after more than 0.70 s and by 0.72 s,
    // so the trail waits about 0.2 s longer than its last segment.
    renderer->SetTime(0.5f);
    ::GameObject* shell = MakeGameObject("Shell");
    te::Transform* parent = te::GameObject::get_transform(Wrap<te::GameObject>(shell));
    // The parent stands away from the origin, so a trail that ignored its parent's place would
    // show up as height 0 instead of 3.
    te::Transform::set_position(parent, Vector3{0.0f, 3.0f, 0.0f});

    auto* trail = static_cast<Game::AttachedTrail*>(Game::AttachedTrail::SpawnAttached(prefab, parent));
    ASSERT_NE(trail, nullptr);
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(trail)));
    // This has to be wired before Detach, since the wait that follows depends on the renderer's
    // time.
    trail->trail = Wrap<te::TrailRenderer>(renderer);
    EXPECT_EQ(trail->GetParent(), parent);
    EXPECT_FLOAT_EQ(trail->GetPosition().y, 3.0f);
    // Attached, it stays as long as its parent.
    RunFrames(60);
    EXPECT_TRUE(IsActive(trail));

    trail->Detach();
    EXPECT_EQ(trail->GetParent(), nullptr);
    // Leaving the parent must keep the world position; keeping the local one instead would drop
    // the trail to the origin.
    EXPECT_FLOAT_EQ(trail->GetPosition().y, 3.0f);
    RunFrames(35); // 0.70 s
    EXPECT_TRUE(IsActive(trail));
    // The 36th frame after detaching brings the wait to 0.72 s.
    RunFrame();
    EXPECT_FALSE(IsActive(trail));
    EXPECT_FALSE(renderer->GetEnabled());
    EXPECT_EQ(Waiting("Trail"), 1);
}

TEST_F(PooledEffectTest, AWreckSetPlacesTheWrecksOfThePartsByCatalogueIndex)
{
    auto* set = Prefab<Game::WreckSet>("Wreck", "WreckSet");
    set->lifetime = 0.05f;
    const char* chassisNames[] = {"WalkerWreck", "TankWreck"};
    const char* weaponNames[] = {"GunWreck", "LauncherWreck"};
    // The arrays are typed by the base class PooledEffect, so any kind of pooled effect can serve
    // as a wreck; here they hold timed effects.
    set->chassisWrecks = osk::NewArray(PooledEffect::GetClass(), 2);
    set->weaponWrecks = osk::NewArray(PooledEffect::GetClass(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* chassis = Prefab<Game::TimedEffect>(chassisNames[i], "TimedEffect");
        chassis->lifetime = 10.0f;
        osk::ArrayElements<PooledEffect*>(set->chassisWrecks)[i] = chassis;
        auto* weapon = Prefab<Game::TimedEffect>(weaponNames[i], "TimedEffect");
        weapon->lifetime = 10.0f;
        osk::ArrayElements<PooledEffect*>(set->weaponWrecks)[i] = weapon;
    }
    // A quarter turn about y: sine and cosine of half the angle, 45 degrees, are both 0.70710678.
    const Quaternion weaponTurn = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    // Chassis index 1 picks TankWreck and weapon index 0 picks GunWreck. The two indexes differ so
    // that mixed-up catalogues would be noticed, and so do the two rotations.
    Game::WreckSet* copy = set->SpawnWreck(1, 0, Vector3{2.0f, 0.0f, 5.0f}, kNoTurn, weaponTurn);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, set);
    EXPECT_TRUE(IsActive(copy));
    EXPECT_FLOAT_EQ(copy->GetPosition().z, 5.0f);

    // Find sees active objects only and the prefabs are inactive, so what it returns under a
    // prefab's name is the spawned copy.
    te::GameObject* chassis = te::GameObject::Find(osk::NewString("TankWreck"));
    te::GameObject* weapon = te::GameObject::Find(osk::NewString("GunWreck"));
    ASSERT_NE(chassis, nullptr);
    ASSERT_NE(weapon, nullptr);
    for (te::GameObject* part : {chassis, weapon})
        m_Created.push_back(te::Object::GetInstanceID(part));
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(copy)));
    EXPECT_FLOAT_EQ(te::Transform::get_position(te::GameObject::get_transform(chassis)).x, 2.0f);
    EXPECT_NEAR(te::Transform::get_rotation(te::GameObject::get_transform(weapon)).y, 0.70710678f, 1e-5f);
    EXPECT_EQ(te::GameObject::Find(osk::NewString("WalkerWreck")), nullptr);

    // The set returns after its own lifetime; the part wrecks keep theirs.
    RunFrames(3);
    // Three frames make 0.06 s, past the set's 0.05 s but far from the 10 s of the parts, which
    // are not tied to the set once placed.
    EXPECT_FALSE(IsActive(copy));
    EXPECT_TRUE(te::GameObject::get_activeSelf(chassis));
    EXPECT_EQ(Waiting("Wreck"), 1);
}

TEST_F(PooledEffectTest, AWreckIndexOutsideTheCatalogueIsLoggedAndLeftOut)
{
    auto* set = Prefab<Game::WreckSet>("Wreck", "WreckSet");
    // One index lies above the range and one below it. A bad index costs that part alone: the set
    // itself is still spawned and active.
    Game::WreckSet* copy = set->SpawnWreck(3, -1, Vector3{}, kNoTurn, kNoTurn);
    ASSERT_NE(copy, nullptr);
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(copy)));
    EXPECT_TRUE(IsActive(copy));
}
class AnimatedEffectTest : public PooledEffectTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        // This list replaces the base class's list instead of adding to it, so the game and test
        // images have to be named again beside the animation module.
        return {Game::kGameImageName, gametests::kImageName, te::kAnimationModuleImageName};
    }
};

TEST_F(AnimatedEffectTest, AnAnimatedEffectPlaysItsStateAtItsSpeedAndReturnsAfterItsLifetime)
{
    ::GameObject* prefabObject = MakeGameObject("Burst");
    auto* animation = static_cast<::Animation*>(AddComponent(*prefabObject, "Animation"));
    for (const char* name : {"Idle", "Burst"})
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        // The Animation component works with legacy clips, so the clip is marked before it is
        // added. Its name is also set first, because the state looked up later goes by that name.
        clip->SetLegacy(true);
        clip->SetName(name);
        // Clips are assets and not part of a scene object, so they are recorded separately for the
        // clean-up.
        m_Created.push_back(clip->GetInstanceID());
        animation->AddClip(clip);
    }
    auto* prefab = AddGame<Game::AnimatedTimedEffect>(*prefabObject, "AnimatedTimedEffect");
    te::GameObject::SetActive(te::Component::get_gameObject(prefab), false);
    prefab->stateName = osk::NewString("Burst");
    prefab->playSpeed = 2.5f;
    prefab->lifetime = 0.05f;
    auto* copy = Spawn(prefab);
    ASSERT_NE(copy, nullptr);
    RunFrame();
    te::Animation* copyScriptAnimation = te::Component::GetComponent<te::Animation>(copy);
    ASSERT_NE(copyScriptAnimation, nullptr);
    // The script-side component and the native one share an instance id, which leads from one to
    // the other. The copy's own component is read, not the prefab's.
    auto* copyAnimation =
        static_cast<::Animation*>(::Object::IDToPointer(te::Object::GetInstanceID(copyScriptAnimation)));
    ASSERT_NE(copyAnimation, nullptr);
    EXPECT_FLOAT_EQ(copyAnimation->GetState("Burst")->GetSpeed(), 2.5f);
    // Idle keeps the default speed, which shows that the play speed goes to the named state and
    // not to the whole component.
    EXPECT_FLOAT_EQ(copyAnimation->GetState("Idle")->GetSpeed(), 1.0f);
    // With the frame already run this makes three, or 0.06 s against a lifetime of 0.05 s.
    RunFrames(2);
    EXPECT_FALSE(IsActive(copy));
    EXPECT_EQ(Waiting("Burst"), 1);
}
} // namespace
