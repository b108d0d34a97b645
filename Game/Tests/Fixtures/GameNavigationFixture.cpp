/*
 * Lends the navigation manager one data asset under a fixed owner number and takes it back by that
 * number at teardown.
 */
#include "Game/Tests/Fixtures/GameNavigationFixture.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "ScriptApi/AIModule/AIModuleImage.h"

namespace
{
constexpr int32_t kNavOwner = 51;
}

std::vector<const char*> GameNavigationTest::ModuleAssemblies() const
{
    return {Game::kGameImageName, gametests::kImageName, TevraEngine::AI::kAIModuleImageName};
}

void GameNavigationTest::TearDown()
{
    // The manager gives the data up before it is destroyed, so it is never left holding a dead
    // asset.
    if (m_Data != nullptr)
    {
        GetNavMeshManager()->RemoveDataOfOwner(kNavOwner);
        DestroySingleObject(m_Data);
        m_Data = nullptr;
    }
    GameSceneTest::TearDown();
}

void GameNavigationTest::AddNavigation(NavMeshData* data)
{
    // A failed assertion returns before m_Data changes, so the first asset stays the owned one.
    ASSERT_EQ(m_Data, nullptr) << "one navigation data asset at a time";
    ASSERT_NE(GetNavMeshManager(), nullptr);
    m_Data = data;
    GetNavMeshManager()->AddData(kNavOwner, data);
}
