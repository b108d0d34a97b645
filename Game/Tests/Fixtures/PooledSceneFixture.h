#pragma once
// The game's playing scene with an object pool awake on it ("Pool"); the pool's static instance
// is cleared after each test so that no later test reaches a destroyed pool. Pooled copies come
// from instantiation, which the scene fixture does not see: every game object made during the
// test is destroyed with the test's own.
#include <cstdint>
#include <vector>
#include "Game/Tests/Fixtures/GameSceneFixture.h"

class PooledSceneTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::vector<int32_t> m_Before; // game objects that were there before the test, sorted
};
