#pragma once
// A game scene whose player preferences live in a folder of their own, so a test starts from a
// fresh install and can reopen the store as the next run of the game would.
#include <string>
#include "Game/Tests/Fixtures/GameSceneFixture.h"

class StoredProgressTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The next run of the game: the standard store opened again from its file.
    void RestartStore();

private:
    std::string m_Root;
};
