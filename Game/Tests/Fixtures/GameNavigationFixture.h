#pragma once
// A playing scene for the game's behaviours with the navigation script side loaded and one
// navigation data asset at a time handed to the navigation manager; the fixture takes it out and
// destroys it after the test.
#include <vector>
#include "Game/Tests/Fixtures/GameSceneFixture.h"

class NavMeshData;

class GameNavigationTest : public GameSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override;
    void TearDown() override;
    // Adds the data to the navigation manager (the fixture owns it from here on).
    void AddNavigation(NavMeshData* data);

    NavMeshData* m_Data = nullptr;
};
