// The scene's object pool on engine game objects: copies named after their prefab, first in
// first out per name, names shared between prefabs, and nothing activated or deactivated.
#include <gtest/gtest.h>
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include "Game/Units/Mechs/WreckPart.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::ObjectPool;
using te::Quaternion;
using te::Vector3;

class ObjectPoolTest : public PooledSceneTest
{
protected:
    te::GameObject* Prefab(const char* name) { return Wrap<te::GameObject>(MakeGameObject(name)); }
    // Remembers a copy the pool made, so that the test destroys it.
    te::GameObject* Keep(te::GameObject* object)
    {
        m_Created.push_back(te::Object::GetInstanceID(object));
        return object;
    }
    static std::string NameOf(te::GameObject* object) { return osk::ToUtf8(te::Object::get_name(object)); }
    static Vector3 PositionOf(te::GameObject* object)
    {
        return te::Transform::get_position(te::GameObject::get_transform(object));
    }
    static const Quaternion kNoTurn;
};
const Quaternion ObjectPoolTest::kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

TEST_F(ObjectPoolTest, TheFirstSpawnMakesACopyNamedLikeThePrefab)
{
    te::GameObject* prefab = Prefab("Walker");
    te::GameObject* copy = Keep(ObjectPool::Spawn(prefab, Vector3{1.0f, 2.0f, 3.0f}, kNoTurn));
    osk::Collect();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, prefab);
    EXPECT_EQ(NameOf(copy), "Walker");
    EXPECT_FLOAT_EQ(PositionOf(copy).z, 3.0f);
}

TEST_F(ObjectPoolTest, ADespawnedObjectComesBackAtTheNewPose)
{
    te::GameObject* prefab = Prefab("Walker");
    te::GameObject* copy = Keep(ObjectPool::Spawn(prefab, Vector3{1.0f, 0.0f, 0.0f}, kNoTurn));
    te::GameObject::SetActive(copy, false);
    ObjectPool::Despawn(copy);
    osk::Collect();
    te::GameObject* again = ObjectPool::Spawn(prefab, Vector3{7.0f, 0.0f, 0.0f}, kNoTurn);
    EXPECT_EQ(again, copy);
    EXPECT_FLOAT_EQ(PositionOf(again).x, 7.0f);
    // The pool leaves the active state to its callers.
    EXPECT_FALSE(te::GameObject::get_activeSelf(again));
}

TEST_F(ObjectPoolTest, WaitingObjectsComeBackFirstInFirstOutPerName)
{
    // Two prefabs of one name share a queue; another name has its own.
    te::GameObject* walkerA = Prefab("Walker");
    te::GameObject* walkerB = Prefab("Walker");
    te::GameObject* tower = Prefab("Tower");
    te::GameObject* first = Keep(ObjectPool::Spawn(walkerA, Vector3{}, kNoTurn));
    te::GameObject* second = Keep(ObjectPool::Spawn(walkerB, Vector3{}, kNoTurn));
    te::GameObject* towerCopy = Keep(ObjectPool::Spawn(tower, Vector3{}, kNoTurn));
    ObjectPool::Despawn(first);
    ObjectPool::Despawn(towerCopy);
    ObjectPool::Despawn(second);
    osk::Collect();
    EXPECT_EQ(ObjectPool::CountWaiting(osk::NewString("Walker")), 2);

    EXPECT_EQ(ObjectPool::Spawn(walkerB, Vector3{}, kNoTurn), first);
    EXPECT_EQ(ObjectPool::Spawn(walkerA, Vector3{}, kNoTurn), second);
    EXPECT_EQ(ObjectPool::Spawn(tower, Vector3{}, kNoTurn), towerCopy);
    // An empty queue makes a new copy.
    te::GameObject* fresh = Keep(ObjectPool::Spawn(walkerA, Vector3{}, kNoTurn));
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
}

TEST_F(ObjectPoolTest, AnObjectIsFiledUnderTheNameItHasWhenItComesBack)
{
    te::GameObject* walker = Prefab("Walker");
    te::GameObject* copy = Keep(ObjectPool::Spawn(walker, Vector3{}, kNoTurn));
    te::Object::set_name(copy, osk::NewString("Wreck"));
    ObjectPool::Despawn(copy);
    // Still active: despawning does not deactivate.
    EXPECT_TRUE(te::GameObject::get_activeSelf(copy));
    EXPECT_EQ(ObjectPool::Spawn(Prefab("Wreck"), Vector3{}, kNoTurn), copy);
    EXPECT_TRUE(te::GameObject::get_activeSelf(copy));
    EXPECT_EQ(ObjectPool::CountWaiting(osk::NewString("Walker")), 0);
}

TEST_F(ObjectPoolTest, AnObjectDestroyedWhileItWaitedIsPassedOver)
{
    te::GameObject* prefab = Prefab("Walker");
    te::GameObject* doomed = Keep(ObjectPool::Spawn(prefab, Vector3{}, kNoTurn));
    te::GameObject* survivor = Keep(ObjectPool::Spawn(prefab, Vector3{}, kNoTurn));
    ObjectPool::Despawn(doomed);
    ObjectPool::Despawn(survivor);
    DestroyObjectHighLevel(::Object::IDToPointer(te::Object::GetInstanceID(doomed)));
    osk::Collect();
    EXPECT_EQ(ObjectPool::Spawn(prefab, Vector3{}, kNoTurn), survivor);
    EXPECT_EQ(ObjectPool::CountWaiting(osk::NewString("Walker")), 0);
}

// A copy's references to behaviours of its own prefab point at the copy's behaviours, whichever
// order the behaviours were added in: the status display refers to the mech added after it, the
// wreck part to the mech added before it.
TEST_F(ObjectPoolTest, ACopysReferencesWithinItsPrefabPointAtItsOwnBehaviours)
{
    ::GameObject& body = *MakeGameObject("Walker");
    auto* display = AddGame<Game::UnitStatusDisplay>(body, "UnitStatusDisplay");
    auto* mech = AddGame<Game::Mech>(body, "Mech");
    auto* wreck = AddGame<Game::WreckPart>(body, "WreckPart");
    display->unit = mech;
    wreck->mech = mech;

    te::GameObject* copy = Keep(ObjectPool::Spawn(Wrap<te::GameObject>(&body), Vector3{}, kNoTurn));
    osk::Collect();
    ASSERT_NE(copy, nullptr);
    auto* copyMech = te::GameObject::GetComponent<Game::Mech>(copy);
    auto* copyDisplay = te::GameObject::GetComponent<Game::UnitStatusDisplay>(copy);
    auto* copyWreck = te::GameObject::GetComponent<Game::WreckPart>(copy);
    ASSERT_NE(copyMech, nullptr);
    ASSERT_NE(copyWreck, nullptr);
    ASSERT_NE(copyDisplay, nullptr);
    EXPECT_NE(copyMech, mech);
    EXPECT_EQ(copyDisplay->unit.Get(), static_cast<Game::CombatUnit*>(copyMech));
    EXPECT_EQ(copyWreck->mech.Get(), copyMech);
}
} // namespace
