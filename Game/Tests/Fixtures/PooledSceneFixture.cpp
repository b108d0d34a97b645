/*
 * Wakes an object pool in the scene and finds the objects a test made by comparing instance IDs
 * before and after it.
 */
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include <algorithm>
#include <gtest/gtest.h>
#include "Game/Units/Common/ObjectPool.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
std::vector<int32_t> GameObjectIDs()
{
    dynamic_array<::Object*> found(kMemTempAlloc);
    ::Object::FindObjectsOfType(TypeOf<::GameObject>(), found, false);
    std::vector<int32_t> ids;
    for (::Object* object : found)
        ids.push_back(object->GetInstanceID());
    // Sorted because teardown looks IDs up with a binary search.
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

void PooledSceneTest::SetUp()
{
    // Taken before the base set-up, so objects made there count as new as well.
    m_Before = GameObjectIDs();
    GameSceneTest::SetUp();
    // The pool registers itself when it wakes.
    AddGame<Game::ObjectPool>(*MakeGameObject("Pool"), "ObjectPool");
    ASSERT_NE(Game::ObjectPool::instance, nullptr);
}

void PooledSceneTest::TearDown()
{
    // New IDs not yet listed join m_Created, each once, before the base teardown runs.
    for (int32_t id : GameObjectIDs())
        if (!std::binary_search(m_Before.begin(), m_Before.end(), id) &&
            std::find(m_Created.begin(), m_Created.end(), id) == m_Created.end())
            m_Created.push_back(id);
    Game::ObjectPool::instance = nullptr;
    GameSceneTest::TearDown();
}
