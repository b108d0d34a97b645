/*
 * Adds the pool once the base scene stands, and clears its static instance before the base takes
 * that scene down.
 */
#include "Game/Tests/PooledSceneFixture.h"
#include <gtest/gtest.h>
#include "Game/Units/ObjectPool.h"

void PooledSceneTest::SetUp()
{
    GameSceneTest::SetUp();
    // The pool registers itself when it wakes.
    AddGame<Game::ObjectPool>(*MakeGameObject("Pool"), "ObjectPool");
    ASSERT_NE(Game::ObjectPool::instance, nullptr);
}

void PooledSceneTest::TearDown()
{
    Game::ObjectPool::instance = nullptr;
    GameSceneTest::TearDown();
}
