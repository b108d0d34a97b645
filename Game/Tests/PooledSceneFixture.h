#pragma once
// The game's playing scene with an object pool awake on it ("Pool"); the pool's static instance
// is cleared after each test so that no later test reaches a destroyed pool.
#include "Game/Tests/GameSceneFixture.h"

class PooledSceneTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
