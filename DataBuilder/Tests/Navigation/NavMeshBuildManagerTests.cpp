// Finishing asynchronous navigation builds: a finished build's tiles replace the old ones in the
// asset and in every loaded surface of it, an empty build changes nothing, a build whose asset
// went is never applied, and a build naming tiles the asset does not have is refused; every
// operation completes.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshBuildManager.h"
#include "Modules/AI/NavMeshManager/NavMeshBuildOperation.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Column c covers x from 4c to 4c + 4, so column 2 is 8..12. The bytes are copied into the tile
// because the written blob ends with this function.
NavMeshTileData GridTile(int32_t column)
{
    NavMeshGridTileDescription d;
    d.tileX = column;
    const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
    NavMeshTileData tile;
    tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
    return tile;
}

// Every test starts with an asset of two tiles, at columns 0 and 1, that is not loaded yet, so
// each test chooses how it is loaded.
class NavMeshBuildManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Manager = GetNavMeshManager();
        ASSERT_NE(nullptr, m_Manager);
        m_Data = CreateObjectFromCode<NavMeshData>();
        m_Data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        for (int32_t column : {0, 1})
            m_Data->GetNavMeshTiles().push_back(GridTile(column));
    }
    void TearDown() override
    {
        // SetUp can stop before the asset exists. Otherwise the surfaces go first, because the
        // mesh's tiles point into the asset's bytes.
        if (m_Data != nullptr)
        {
            m_Manager->RemoveData(m_Data);
            DestroySingleObject(m_Data);
        }
    }
    // An operation replacing the tiles at replaced with tiles at the given columns; the test
    // keeps a reference of its own to look at it afterwards.
    NavMeshBuildOperation* Hand(std::vector<int32_t> replaced, std::vector<int32_t> columns)
    {
        NavMeshBuildData* build = TEVRA_NEW(NavMeshBuildData, kMemAI)();
        build->settings = NavMeshGridSettings(1.0f, 4);
        build->settings.agentRadius = 0.25f;
        // These are indexes into the asset's tile list, not grid columns as in the loop below.
        for (int32_t index : replaced)
            build->replacedTiles.push_back(index);
        for (int32_t column : columns)
            build->tiles.push_back(GridTile(column));
        NavMeshBuildOperation* operation = TEVRA_NEW(NavMeshBuildOperation, kMemAI)(
            kMemAI, m_Data, build, AABB(Vector3f(6, 0, 2), Vector3f(6, 1, 2)));
        // Taken before the manager gets the operation: its own reference may go when the build
        // completes, and the tests still read IsDone afterwards. Each caller has to balance this
        // with Release.
        operation->Retain();
        m_Manager->GetBuildManager().Add(operation);
        return operation;
    }
    // The search box reaches only 0.1 to each side in x, so a polygon of a neighbouring tile is
    // not found by mistake. No mesh counts as no polygon.
    bool HasPolygonAt(float x) const
    {
        const NavMesh* mesh = m_Manager->GetNavMesh();
        return mesh != nullptr && mesh->FindNearestPoly(-1, Vector3f(x, 0, 1.5f), Vector3f(0.1f, 1, 0.1f), nullptr) != 0;
    }
    NavMeshManager* m_Manager = nullptr;
    NavMeshData* m_Data = nullptr;
};
} // namespace

TEST_F(NavMeshBuildManagerTest, TwoSurfacesOfOneAssetBothReceiveTheRebuiltTiles)
{
    const int32_t first = m_Manager->LoadData(*m_Data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    const int32_t second = m_Manager->LoadData(*m_Data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    ASSERT_NE(0, first);
    ASSERT_NE(0, second);
    // This address and the reference below are kept only for comparison later: if both are the
    // same after the build, tile 0 was neither copied nor taken out and added again.
    const uint8_t* keptBytes = m_Data->GetNavMeshTiles()[0].m_MeshData.data();
    const uint64_t keptRef = m_Manager->GetSurfaces()[0].tileRefs[0];
    ASSERT_TRUE(HasPolygonAt(5.5f));
    ASSERT_FALSE(HasPolygonAt(9.5f));

    // Tile 1 (x 4..8) makes way for a tile at x 8..12.
    NavMeshBuildOperation* operation = Hand({1}, {2});
    EXPECT_FALSE(operation->IsDone());
    m_Manager->Update();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(0u, m_Manager->GetBuildManager().GetOperationCount());
    operation->Release();

    ASSERT_EQ(2u, m_Data->GetNavMeshTiles().size());
    EXPECT_EQ(keptBytes, m_Data->GetNavMeshTiles()[0].m_MeshData.data()) << "the kept tile is not copied";
    EXPECT_EQ(0.25f, m_Data->GetNavMeshBuildSettings().agentRadius);
    EXPECT_EQ(Vector3f(6, 0, 2), m_Data->GetSourceBounds().m_Center);
    for (const NavMeshManager::LoadedSurface& surface : m_Manager->GetSurfaces())
    {
        ASSERT_EQ(2u, surface.tileRefs.size());
        EXPECT_NE(0u, surface.tileRefs[0]);
        EXPECT_NE(0u, surface.tileRefs[1]) << "surface " << surface.surfaceID;
        const NavMeshTile* tile = m_Manager->GetNavMesh()->TileOfRef(surface.tileRefs[1]);
        ASSERT_NE(nullptr, tile);
        // The mesh uses the asset's own buffer, and both surfaces share it.
        EXPECT_EQ(m_Data->GetNavMeshTiles()[1].m_MeshData.data(), tile->data);
    }
    EXPECT_EQ(keptRef, m_Manager->GetSurfaces()[0].tileRefs[0]) << "an unchanged tile stays in the mesh";
    // The surfaces lie on top of each other, so an old tile left in either of them would still be
    // found here.
    EXPECT_FALSE(HasPolygonAt(5.5f));
    EXPECT_TRUE(HasPolygonAt(9.5f));
}

TEST_F(NavMeshBuildManagerTest, EmptyCancelledAndOutOfRangeBuildsCompleteWithoutChangingAnything)
{
    m_Manager->AddData(3, m_Data);
    ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    // A copy, since a reference would follow any change made by the update.
    const dynamic_array<uint64_t> refs = m_Manager->GetSurfaces()[0].tileRefs;

    NavMeshBuildOperation* empty = Hand({}, {});
    LogCapture capture;
    // The asset has tiles 0 and 1, so index 5 names none. This operation also brings a new tile,
    // which must not be added either.
    NavMeshBuildOperation* outOfRange = Hand({5}, {2});
    m_Manager->Update();
    EXPECT_TRUE(empty->IsDone());
    EXPECT_TRUE(outOfRange->IsDone());
    EXPECT_TRUE(capture.Contains("names tile #5 of 2")) << capture.Text();
    EXPECT_EQ(2u, m_Data->GetNavMeshTiles().size());
    EXPECT_EQ(refs[0], m_Manager->GetSurfaces()[0].tileRefs[0]);
    EXPECT_EQ(refs[1], m_Manager->GetSurfaces()[0].tileRefs[1]);
    EXPECT_TRUE(HasPolygonAt(5.5f));
    empty->Release();
    outOfRange->Release();

    // The asset goes before its build is picked up: the build is cancelled and never applied.
    NavMeshBuildOperation* orphan = Hand({1}, {2});
    m_Manager->RemoveData(m_Data);
    // Removal clears the target at once, before any update, so the waiting operation holds no
    // pointer to the asset. The object itself lives until TearDown and can be examined below.
    EXPECT_EQ(nullptr, orphan->GetTarget());
    EXPECT_TRUE(orphan->GetBuild()->cancelled.load());
    m_Manager->Update();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_EQ(2u, m_Data->GetNavMeshTiles().size());
    EXPECT_TRUE(m_Manager->GetSurfaces().empty());
    orphan->Release();
}
