// The navigation manager: surfaces and owners per scene, tile loads that fail (and leave nothing
// behind), assets destroyed while loaded, agent type extents, the crowd it sets up on the mesh and
// its player-loop entries.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The manager outlives a single test, so whatever a test adds must be gone before the next one.
// Assets from MakeData are kept in m_Made and destroyed in TearDown.
class NavMeshManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ASSERT_NE(nullptr, GetNavMeshManager()) << "the navigation settings class brings the manager";
        m_Manager = GetNavMeshManager();
    }
    void TearDown() override
    {
        // Destroying a loaded asset also removes its surface and owners, so this comes first and
        // the loop below clears what remains.
        for (NavMeshData* data : m_Made)
            DestroySingleObject(data);
        // Whatever a test left (owners of scene handles) goes with it.
        for (int32_t owner = 1; owner < 10; ++owner)
            while (HasOwner(owner))
                m_Manager->RemoveDataOfOwner(owner);
    }
    bool HasOwner(int32_t owner) const
    {
        for (const NavMeshManager::DataOwnerEntry& entry : m_Manager->GetOwners())
            if (entry.owner == owner)
                return true;
        return false;
    }
    // An asset of grid tiles at the given columns of row 0 (4 x 4 polygons of 1 unit).
    NavMeshData& MakeData(std::vector<int32_t> columns, float height = 0.0f)
    {
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        // Recorded at once, so TearDown destroys it. A test must not destroy an asset it got from
        // here, or it would be destroyed twice.
        m_Made.push_back(data);
        data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        for (int32_t column : columns)
        {
            NavMeshGridTileDescription d;
            d.tileX = column;
            d.baseHeight = height;
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
            NavMeshTileData& tile = data->GetNavMeshTiles().emplace_back();
            tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        return *data;
    }
    // Searches a small box, 0.1 to each side and 1 up and down, and gives 0 when there is no mesh
    // or no polygon. A column is 4 units wide, so x 6.5 asks about column 1.
    PolygonRef PolygonAt(float x, float z, float y = 0.0f) const
    {
        const NavMesh* mesh = m_Manager->GetNavMesh();
        return mesh == nullptr ? 0 : mesh->FindNearestPoly(-1, Vector3f(x, y, z), Vector3f(0.1f, 1.0f, 0.1f), nullptr);
    }
    // Walks all slots, since free ones may lie between used ones. A slot counts only if it has a
    // tile with a header.
    int TilesInMesh() const
    {
        const NavMesh* mesh = m_Manager->GetNavMesh();
        int count = 0;
        for (int32_t slot = 0; mesh != nullptr && slot < mesh->GetTileCapacity(); ++slot)
            count += mesh->GetTile(slot) != nullptr && mesh->GetTile(slot)->header != nullptr ? 1 : 0;
        return count;
    }

    NavMeshManager* m_Manager = nullptr;
    std::vector<NavMeshData*> m_Made;
};
} // namespace

// The asset is added for two scenes and removed from them one at a time. Its tiles must stay while
// one owner is left and go with the last.
TEST_F(NavMeshManagerTest, ScenesNamingOneAssetShareItsSurfaceUntilTheLastOneGoes)
{
    NavMeshData& data = MakeData({0, 1});
    m_Manager->AddData(1, &data);
    ASSERT_NE(nullptr, m_Manager->GetNavMesh());
    ASSERT_NE(nullptr, m_Manager->GetNavMeshQuery());
    ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    const int32_t surface = m_Manager->GetSurfaces()[0].surfaceID;
    // Surface 0 marks an owner whose load failed, so a loaded one must be something else.
    EXPECT_NE(0, surface);
    EXPECT_NE(0u, PolygonAt(6.5f, 0.5f));

    m_Manager->AddData(2, &data);
    EXPECT_EQ(1u, m_Manager->GetSurfaces().size()) << "shared, not loaded twice";
    ASSERT_EQ(2u, m_Manager->GetOwners().size());
    EXPECT_EQ(surface, m_Manager->GetOwners()[1].surfaceID);

    m_Manager->RemoveDataOfOwner(1);
    EXPECT_EQ(1u, m_Manager->GetSurfaces().size());
    EXPECT_NE(0u, PolygonAt(6.5f, 0.5f));
    // Taken while a surface is still loaded, to compare with the mesh after the last one is
    // removed.
    const NavMesh* mesh = m_Manager->GetNavMesh();
    m_Manager->RemoveDataOfOwner(2);
    EXPECT_TRUE(m_Manager->GetSurfaces().empty());
    EXPECT_EQ(0u, PolygonAt(6.5f, 0.5f));
    EXPECT_EQ(mesh, m_Manager->GetNavMesh()) << "the mesh outlives its surfaces";
    EXPECT_EQ(0, TilesInMesh());

    m_Manager->AddData(3, nullptr);
    EXPECT_TRUE(m_Manager->GetOwners().empty()) << "a scene without data adds nothing";
}

TEST_F(NavMeshManagerTest, MergedScenesHandOverTheirAssets)
{
    NavMeshData& data = MakeData({0});
    m_Manager->AddData(4, &data);
    // The entries of scene 4 pass to scene 5. Removing scene 4 afterwards must therefore find
    // nothing, and removing scene 5 must unload the asset.
    m_Manager->MergeOwners(4, 5);
    m_Manager->RemoveDataOfOwner(4);
    EXPECT_EQ(1u, m_Manager->GetSurfaces().size()) << "the merged-away scene owns nothing any more";
    m_Manager->RemoveDataOfOwner(5);
    EXPECT_TRUE(m_Manager->GetSurfaces().empty());
}

// The bad tile is the last of three, so two tiles are already in the mesh when it fails and have
// to be taken out again.
TEST_F(NavMeshManagerTest, ABadTileFailsTheLoadAndTakesTheAssetsOtherTilesWithIt)
{
    struct Case
    {
        const char* name;
        void (*damage)(std::vector<uint8_t>& blob);
        const char* message;
    };
    // The first two cases change the magic or the version and get the format message. The third
    // keeps both and loses its end, so adding the tile itself fails and the message names its
    // index, 2.
    const Case cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] ^= 0xFF; },
         "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"wrong version", [](std::vector<uint8_t>& b) { b[4] = 3; },
         "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 8); }, "Loading NavMesh tile #2 failed. Error code: 80000000"},
    };
    // Column 5 covers x 20 to 24, away from the damaged asset's columns 0 to 2, so the check at x
    // 20.5 can tell that this tile survived.
    NavMeshData& good = MakeData({5});
    m_Manager->AddData(6, &good); // keeps the mesh alive across the failures below
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshData& data = MakeData({0, 1, 2});
        dynamic_array<uint8_t>& bytes = data.GetNavMeshTiles()[2].m_MeshData;
        // The damage functions work on a std::vector, so the bytes are copied out, changed and put
        // back.
        std::vector<uint8_t> blob(bytes.begin(), bytes.end());
        c.damage(blob);
        bytes.assign(blob.data(), blob.data() + blob.size());
        LogCapture capture;
        m_Manager->AddData(7, &data);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        ASSERT_EQ(2u, m_Manager->GetOwners().size());
        // The scene stays listed as an owner after the failed load, with surface 0.
        EXPECT_EQ(0, m_Manager->GetOwners()[1].surfaceID);
        EXPECT_EQ(1u, m_Manager->GetSurfaces().size());
        // This point is on the asset's first tile, which loaded before the third one failed.
        EXPECT_EQ(0u, PolygonAt(0.5f, 0.5f)) << "no tile of the failed asset stays in the mesh";
        EXPECT_EQ(1, TilesInMesh());
        EXPECT_NE(0u, PolygonAt(20.5f, 0.5f));

        // Mended, the next scene that names the asset loads it.
        NavMeshGridTileDescription d;
        d.tileX = 2;
        const std::vector<uint8_t> fixed = WriteNavMeshGridTile(d);
        // Only the damaged third tile is replaced; the reference taken above still points into the
        // same asset.
        bytes.assign(fixed.data(), fixed.data() + fixed.size());
        m_Manager->AddData(8, &data);
        EXPECT_EQ(2u, m_Manager->GetSurfaces().size());
        // x 8.5 is on column 2, the tile that was bad, so the whole asset is in the mesh now.
        EXPECT_NE(0u, PolygonAt(8.5f, 0.5f));
        // Both scenes are removed so that the next case again starts with one owner and one tile;
        // the owner count and the index 1 above depend on it.
        m_Manager->RemoveDataOfOwner(8);
        m_Manager->RemoveDataOfOwner(7);
        EXPECT_EQ(1, TilesInMesh());
    }
    m_Manager->RemoveDataOfOwner(6);
}

TEST_F(NavMeshManagerTest, AFailedFirstLoadLeavesNoMeshAndALaterSceneTriesAgain)
{
    // The mesh stays once it has been made, so a manager used by an earlier test cannot show this
    // case.
    if (m_Manager->GetNavMesh() != nullptr)
        GTEST_SKIP() << "needs a process whose manager has made no mesh yet (ctest runs each test alone)";
    NavMeshData& data = MakeData({0});
    // Inverting the first byte breaks the magic, and inverting it again below restores it without
    // keeping a copy.
    data.GetNavMeshTiles()[0].m_MeshData[0] ^= 0xFF;
    {
        LogCapture capture;
        m_Manager->AddData(1, &data);
    }
    EXPECT_EQ(nullptr, m_Manager->GetNavMesh());
    ASSERT_EQ(1u, m_Manager->GetOwners().size());
    // The failed scene keeps its entry, which does not stop the second scene from loading the same
    // asset once it is mended.
    EXPECT_EQ(0, m_Manager->GetOwners()[0].surfaceID);
    data.GetNavMeshTiles()[0].m_MeshData[0] ^= 0xFF;
    m_Manager->AddData(2, &data);
    EXPECT_NE(nullptr, m_Manager->GetNavMesh());
    EXPECT_EQ(1u, m_Manager->GetSurfaces().size());
    m_Manager->RemoveDataOfOwner(2);
    m_Manager->RemoveDataOfOwner(1);
}

TEST_F(NavMeshManagerTest, DestroyingALoadedAssetRemovesItsSurfacesAndOwners)
{
    // Made without MakeData because the test destroys the asset itself, and TearDown would destroy
    // it again.
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
    const std::vector<uint8_t> blob = WriteNavMeshGridTile(NavMeshGridTileDescription{});
    data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
    AutoOffMeshLinkData link;
    // Both ends lie on the one tile, which covers 0 to 4 in x and z.
    link.m_Start = Vector3f(1.5f, 0, 1.5f);
    link.m_End = Vector3f(2.5f, 0, 2.5f);
    link.m_LinkDirection = 1;
    data->GetOffMeshLinks().push_back(link);
    m_Manager->AddData(3, data);
    // A second owner of the same surface, to show that destroying the asset removes all its owners
    // and not just one.
    m_Manager->AddData(4, data);
    ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    EXPECT_EQ(1u, m_Manager->GetSurfaces()[0].linkRefs.size());
    EXPECT_NE(nullptr, m_Manager->GetNavMesh()->GetFirstOffMeshLink());
    // No scene is removed first. The destruction alone has to clear the surface, its links, its
    // tile and both owners.
    DestroySingleObject(data);
    EXPECT_TRUE(m_Manager->GetSurfaces().empty());
    EXPECT_TRUE(m_Manager->GetOwners().empty());
    EXPECT_EQ(nullptr, m_Manager->GetNavMesh()->GetFirstOffMeshLink());
    EXPECT_EQ(0u, PolygonAt(0.5f, 0.5f));
}

TEST_F(NavMeshManagerTest, UnknownAgentTypesFallBackToTheLastLoadedAssetsExtents)
{
    NavMeshData& data = MakeData({0});
    NavMeshBuildSettings settings = data.GetNavMeshBuildSettings();
    settings.agentRadius = 0.3f;
    settings.agentHeight = 1.8f;
    settings.agentClimb = 0.2f;
    // The changed settings are put back before AddData, which takes the fallback extents from
    // them.
    data.SetNavMeshBuildSettings(settings);
    m_Manager->AddData(1, &data);
    {
        LogCapture capture;
        // The extents are radius, height, radius. For links the climb takes the place of the
        // height, giving 0.2 where the other has 1.8.
        EXPECT_EQ(Vector3f(0.3f, 1.8f, 0.3f), m_Manager->GetQueryExtents(1234));
        EXPECT_EQ(Vector3f(0.3f, 0.2f, 0.3f), m_Manager->GetLinkQueryExtents(1234));
        EXPECT_TRUE(capture.Contains("NavMeshBuildSettings for agent type ID: 1234 wasn't found"));
    }
    {
        LogCapture capture;
        // Type -1 gets the same fallback extents, but without the warning.
        EXPECT_EQ(Vector3f(0.3f, 1.8f, 0.3f), m_Manager->GetQueryExtents(-1));
        EXPECT_EQ("", capture.Text()) << "-1 asks for no particular type";
    }
    m_Manager->RemoveDataOfOwner(1);
}

// Adding the first asset must bring a crowd that is ready for use: its prediction time, its
// avoidance qualities and a query that finds the tile at height 2.
TEST_F(NavMeshManagerTest, TheCrowdComesWithTheMeshAndPlacesAgentsOnIt)
{
    m_Manager->AddData(1, &MakeData({0}, 2.0f));
    CrowdManager* crowd = m_Manager->GetCrowdManager();
    ASSERT_NE(nullptr, crowd);
    EXPECT_FLOAT_EQ(2.0f, crowd->GetPredictionTime());

    // Quality 0 stays the crowd's default; 1 to 4 take its weights with finer sampling patterns.
    struct Case
    {
        int quality;
        int divisions, rings, depth;
    };
    const Case cases[] = {{1, 5, 2, 1}, {2, 5, 2, 2}, {3, 7, 2, 3}, {4, 7, 3, 3}};
    // Copied, so the weights can be compared with each of the qualities 1 to 4 in the loop.
    const AvoidanceQualityParams base = crowd->GetAvoidanceQuality(0);
    EXPECT_EQ(AvoidanceQualityParams().angularDivisions, base.angularDivisions);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quality);
        const AvoidanceQualityParams& q = crowd->GetAvoidanceQuality(c.quality);
        EXPECT_EQ(c.divisions, q.angularDivisions);
        EXPECT_EQ(c.rings, q.rings);
        EXPECT_EQ(c.depth, q.refinementDepth);
        EXPECT_EQ(base.velocityBias, q.velocityBias);
        EXPECT_EQ(base.timeOfImpactWeight, q.timeOfImpactWeight);
    }

    // The agent starts half a unit above the tile and must be put down on it at height 2.
    const CrowdHandle agent = crowd->AddAgent(Vector3f(1.5f, 2.5f, 1.5f), -1, 0, CrowdAgentParams());
    ASSERT_NE(0u, agent);
    EXPECT_NEAR(2.0f, crowd->GetAgent(agent)->position.y, 1e-4f) << "on the loaded tile";
    // The tile ends at x 4, so nothing is near x 50.5; handle 0 means that no agent was made.
    EXPECT_EQ(0u, crowd->AddAgent(Vector3f(50.5f, 2.0f, 1.5f), -1, 0, CrowdAgentParams())) << "off the mesh";
    EXPECT_TRUE(crowd->SetDestination(agent, Vector3f(3.5f, 2.0f, 3.5f)));
    crowd->RemoveAgent(agent);

    // A second asset keeps the same crowd.
    m_Manager->AddData(2, &MakeData({1}, 2.0f));
    // Both scenes are still loaded here; TearDown removes them by destroying their assets.
    EXPECT_EQ(crowd, m_Manager->GetCrowdManager());
}

TEST_F(NavMeshManagerTest, BothPlayerLoopEntriesAreInstalled)
{
    // The functions are looked up by their place in the player loop and called directly, so no
    // frame has to run.
    for (const char* name : {"PreUpdate/AIUpdate", "PreLateUpdate/AIUpdatePostScript"})
    {
        const int slot = FindPlayerLoopSystemSlot(name);
        ASSERT_GE(slot, 0) << name;
        PlayerLoopNativeFunction function = GetPlayerLoopSystemFunction(size_t(slot));
        ASSERT_NE(nullptr, function) << name;
        function(); // runs without a mesh and with one
    }
    NavMeshData& data = MakeData({0});
    m_Manager->AddData(1, &data);
    // Called again with data loaded, so the update also runs with a surface in the mesh.
    GetPlayerLoopSystemFunction(size_t(FindPlayerLoopSystemSlot("PreUpdate/AIUpdate")))();
    m_Manager->RemoveDataOfOwner(1);
}

TEST_F(NavMeshManagerTest, SettingsResolveTheirReferencesOnlyWhenTheyNameLiveData)
{
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    EXPECT_FALSE(settings->ReferencesResolve()) << "names no data";
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    settings->SetNavMeshData(data);
    EXPECT_TRUE(settings->ReferencesResolve());
    // The settings are not told about this; the next check must notice by itself that the data no
    // longer exists.
    DestroySingleObject(data);
    EXPECT_FALSE(settings->ReferencesResolve()) << "the data is gone";
    DestroySingleObject(settings);
}

// Generated links the asset cannot mean (an area beyond 31, ends that are not numbers) are
// skipped one by one, each with its own error; the links after them still load.
TEST_F(NavMeshManagerTest, ABadGeneratedLinkSkipsOnlyItself)
{
    NavMeshData& data = MakeData({0, 1});
    dynamic_array<AutoOffMeshLinkData>& links = data.GetOffMeshLinks();
    // Makes a link along z at the given x. Start and end share that x, so a NaN there makes both
    // ends bad at once.
    const auto link = [](float x, uint8_t area) {
        AutoOffMeshLinkData l;
        l.m_Start = Vector3f(x, 0, 0.5f);
        l.m_End = Vector3f(x, 0, 3.5f);
        l.m_Area = area;
        return l;
    };
    links.push_back(link(0.5f, 0));
    links.push_back(link(1.5f, 32));
    links.push_back(link(2.5f, 200));
    links.push_back(link(std::nanf(""), 0));
    links.push_back(link(3.5f, 5));
    LogCapture capture;
    m_Manager->AddData(1, &data);
    ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    const dynamic_array<uint64_t>& refs = m_Manager->GetSurfaces()[0].linkRefs;
    // Of the five links, those at index 1, 2 and 3 are skipped. The references are packed
    // together, so refs[1] is the asset's link 4, the one with area 5, and positions here do not
    // match those in the asset.
    ASSERT_EQ(2u, refs.size()) << capture.Text();
    EXPECT_EQ(5u, m_Manager->GetNavMesh()->PolyArea(refs[1]));
    EXPECT_TRUE(capture.Contains("Skipping autogenerated OffMeshLink #1: its area 32 is out of range")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Skipping autogenerated OffMeshLink #2: its area 200")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Skipping autogenerated OffMeshLink #3: its end points are not finite"))
        << capture.Text();
    EXPECT_FALSE(capture.Contains("autogenerated OffMeshLinks have been loaded")) << "the pool is not full";
}

// More generated links than the mesh holds: the warning counts the links loaded, not those
// skipped before the pool ran out.
TEST_F(NavMeshManagerTest, AFullLinkPoolNamesHowManyLinksLoaded)
{
    NavMeshData& data = MakeData({0});
    dynamic_array<AutoOffMeshLinkData>& links = data.GetOffMeshLinks();
    AutoOffMeshLinkData bad;
    // Out of range, so these two links are skipped and take no place in the pool.
    bad.m_Area = 40;
    links.push_back(bad);
    links.push_back(bad);
    AutoOffMeshLinkData far; // away from the tile: nothing to connect
    far.m_Start = Vector3f(100, 0, 100);
    far.m_End = Vector3f(101, 0, 100);
    // One more than the pool's 65535. With the two bad links the asset names 65538, and the
    // warning must give that total beside the 65535 loaded, not a count that includes the two
    // skipped.
    for (int i = 0; i < 65536; ++i)
        links.push_back(far);
    LogCapture capture;
    m_Manager->AddData(1, &data);
    ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    EXPECT_EQ(65535u, m_Manager->GetSurfaces()[0].linkRefs.size());
    EXPECT_TRUE(capture.Contains("Only 65535 autogenerated OffMeshLinks have been loaded out of a total of 65538."))
        << capture.Text().substr(0, 2000);
}
