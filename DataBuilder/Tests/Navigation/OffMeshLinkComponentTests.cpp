// The off-mesh link component: a link between two transforms that paths cross, made when a mesh
// comes, made again when its ends move (with autoUpdatePositions) or it is marked dirty, switched
// off and on, never made for the not-walkable area, and gone with its component.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/Tests/Navigation/NavigationObjectsTestSupport.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/OffMeshLinkComponent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class OffMeshLinkComponentTest : public NavigationObjectsTest
{
protected:
    // Two islands: tiles at x 0..4 and x 8..12 (z 0..4), nothing between them.
    void LoadIslands() { Load({Tile(0), Tile(2)}); }
    Transform* Point(const Vector3f& position) { return MakeObject("End", position).QueryTransform(); }
    // A link component from start to end, enabled on an active game object.
    OffMeshLinkComponent& Link(const Vector3f& start, const Vector3f& end, int32_t area = 0, int32_t agentType = -1)
    {
        GameObject* gameObject = &MakeObject("Link", Vector3f(0, 0, 0));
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

TEST_F(OffMeshLinkComponentTest, AnAgentOnALinkThatIsMadeAgainGoesOnOverTheNewOne)
{
    LoadIslands();
    OffMeshLinkComponent& link = Link(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f));
    ASSERT_NE(0u, link.GetLinkRef());
    auto& agent = *static_cast<NavMeshAgent*>(
        AddComponent(MakeObject("Agent", Vector3f(1.5f, 0, 1.5f)), TypeOf<NavMeshAgent>()));
    ASSERT_TRUE(agent.IsPlaced());
    ASSERT_TRUE(agent.SetDestination(Vector3f(10.5f, 0, 1.5f)));
    CrowdManager& crowd = *m_Manager->GetCrowdManager();
    const LinkTraversalState* state = crowd.GetAgentLinkState(agent.GetCrowdHandle());
    ASSERT_NE(nullptr, state);
    for (int frame = 0; frame < 200 && state->link == 0; ++frame)
        m_Manager->UpdateAgents(0.05f);
    ASSERT_EQ(link.GetLinkRef(), state->link) << "the agent reached the link";

    // Marked dirty, the link is made again under a new reference during the manager's update.
    const PolygonRef old = link.GetLinkRef();
    link.SetBiDirectional(true);
    m_Manager->Update();
    ASSERT_NE(0u, link.GetLinkRef());
    EXPECT_NE(old, link.GetLinkRef());
    EXPECT_EQ(link.GetLinkRef(), crowd.GetAgentLinkState(agent.GetCrowdHandle())->link);

    for (int frame = 0; frame < 200; ++frame)
        m_Manager->UpdateAgents(0.05f);
    EXPECT_GT(agent.QueryTransform()->GetPosition().x, 8.0f) << "it crossed to the other island";
}
