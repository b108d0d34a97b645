// The off-mesh link component: a link between two transforms that paths cross, made when a mesh
// comes, made again when its ends move (with autoUpdatePositions) or it is marked dirty, switched
// off and on, never made for the not-walkable area, and gone with its component.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Components/OffMeshLinkComponent.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int32_t kOwner = 6;

class OffMeshLinkComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Manager = GetNavMeshManager();
        ASSERT_NE(nullptr, m_Manager);
    }
    void TearDown() override
    {
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(static_cast<GameObject*>(object));
        if (m_Data != nullptr)
        {
            m_Manager->RemoveDataOfOwner(kOwner);
            DestroySingleObject(m_Data);
        }
    }
    // Two islands: tiles at x 0..4 and x 8..12 (z 0..4), nothing between them.
    void LoadIslands()
    {
        m_Data = CreateObjectFromCode<NavMeshData>();
        m_Data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        for (int32_t column : {0, 2})
        {
            NavMeshGridTileDescription d;
            d.tileX = column;
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
            m_Data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        m_Manager->AddData(kOwner, m_Data);
        ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    }
    Transform* Point(const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject("End", "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        gameObject->QueryTransform()->SetPosition(position);
        return gameObject->QueryTransform();
    }
    // A link component from start to end, enabled on an active game object.
    OffMeshLinkComponent& Link(const Vector3f& start, const Vector3f& end, int32_t area = 0, int32_t agentType = -1)
    {
        GameObject* gameObject = CreateGameObject("Link", "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        gameObject->SetActive(false);
        auto* link = static_cast<OffMeshLinkComponent*>(AddComponent(*gameObject, TypeOf<OffMeshLinkComponent>()));
        link->SetStart(Point(start));
        link->SetEnd(Point(end));
        link->SetArea(area);
        link->SetAgentTypeID(agentType);
        gameObject->SetActive(true);
        return *link;
    }
    // Polygons on the path from the first island to the second (0 when no path).
    int32_t PathLength()
    {
        NavMeshPath path;
        return m_Manager->CalculatePolygonPath(path, Vector3f(1.5f, 0, 1.5f), Vector3f(9.5f, 0, 1.5f), QueryFilter()) > 0 &&
                       path.status == kPathComplete
                   ? static_cast<int32_t>(path.polygons.size())
                   : 0;
    }
    NavMeshManager* m_Manager = nullptr;
    NavMeshData* m_Data = nullptr;
    std::vector<int32_t> m_Objects;
};
} // namespace

TEST_F(OffMeshLinkComponentTest, ALinkMadeWhenTheMeshComesJoinsTheIslandsUntilItIsSwitchedOffOrGoes)
{
    // Of the islands' agent type, so that it connects to their tiles when they come (whether or
    // not an earlier mesh is still there to take the link at once).
    LogCapture capture;
    OffMeshLinkComponent& link = Link(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f), 0, 0);
    ASSERT_EQ(1u, m_Manager->GetOffMeshLinks().size());
    EXPECT_EQ(m_Manager->GetNavMesh() != nullptr, link.GetLinkRef() != 0);

    LoadIslands();
    ASSERT_NE(0u, link.GetLinkRef()) << "made when the mesh was loaded";
    EXPECT_GT(PathLength(), 0);
    EXPECT_EQ(Vector3f(3.5f, 0, 1.5f), link.GetStartPosition());
    EXPECT_GT(link.GetMoveThreshold(), 0.0f) << "min(radius, climb) of its agent type";

    link.SetActivated(false);
    EXPECT_EQ(0, PathLength()) << "a switched-off link carries no flag";
    link.SetActivated(true);
    EXPECT_GT(PathLength(), 0);

    link.SetEnabled(false);
    EXPECT_EQ(0u, link.GetLinkRef());
    EXPECT_TRUE(m_Manager->GetOffMeshLinks().empty());
    EXPECT_EQ(0, PathLength());
}

TEST_F(OffMeshLinkComponentTest, MovedEndsRemakeTheLinkOnlyWhenAskedTo)
{
    LoadIslands();
    OffMeshLinkComponent& link = Link(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f));
    const PolygonRef first = link.GetLinkRef();
    ASSERT_NE(0u, first);
    ASSERT_GT(link.GetMoveThreshold(), 0.0f);

    // Both ends move to z 3.5.
    const Vector3f moved(3.5f, 0, 3.5f);
    for (int32_t id : m_Objects)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        Transform* transform = gameObject->QueryTransform();
        if (transform->GetPosition() == Vector3f(3.5f, 0, 1.5f))
            transform->SetPosition(moved);
        else if (transform->GetPosition() == Vector3f(8.5f, 0, 1.5f))
            transform->SetPosition(Vector3f(8.5f, 0, 3.5f));
    }
    m_Manager->UpdateOffMeshLinks();
    EXPECT_EQ(first, link.GetLinkRef()) << "positions are not followed unless asked";

    link.SetAutoUpdatePositions(true);
    EXPECT_TRUE(link.EndPointsMoved());
    m_Manager->UpdateOffMeshLinks();
    EXPECT_NE(first, link.GetLinkRef());
    EXPECT_EQ(moved, link.GetStartPosition());
    EXPECT_FALSE(link.EndPointsMoved());
}

TEST_F(OffMeshLinkComponentTest, TheNotWalkableAreaMakesNoLink)
{
    LoadIslands();
    OffMeshLinkComponent& link = Link(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f), 1);
    EXPECT_EQ(0u, link.GetLinkRef());
    EXPECT_EQ(0, PathLength());
}
