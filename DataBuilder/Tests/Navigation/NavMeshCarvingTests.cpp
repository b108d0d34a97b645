// Obstacles carving the navigation mesh through the manager: holes that paths go around, holes
// that follow a moved obstacle, tiles restored when it goes, surfaces carved as they load, and
// the obstacle component's states and stored form.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Keeps the assets and objects that its helpers make, so TearDown can remove them. SetUp loads
// nothing: a test has to add data before it calls Walkable or BakedTileInMesh.
class NavMeshCarvingTest : public ::testing::Test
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
        // Objects are looked up by ID, so one a test has already destroyed is passed over.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        // Takes the first entry each time because the list shrinks as owners are removed. The
        // assets go last, since the loaded tiles use their bytes.
        while (!m_Manager->GetOwners().empty())
            m_Manager->RemoveDataOfOwner(m_Manager->GetOwners()[0].owner);
        for (NavMeshData* data : m_Data)
            DestroySingleObject(data);
    }
    // One tile of 8 x 8 polygons of 1 unit; agents of radius 0.25 and height 2.
    NavMeshData& MakeData()
    {
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        m_Data.push_back(data);
        NavMeshBuildSettings settings = NavMeshGridSettings(1.0f, 8);
        settings.agentRadius = 0.25f;
        settings.agentHeight = 2.0f;
        data->SetNavMeshBuildSettings(settings);
        NavMeshGridTileDescription d;
        // Has to match the 8 polygons per tile in the settings above.
        d.polygonsPerSide = 8;
        const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
        data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        return *data;
    }
    // Stands on a fresh object with half sizes of 0.5, so a box at (4, 0.5, 4) spans 3.5..4.5 in x
    // and z and 0..1 in height. The tests run a frame before they expect its hole.
    NavMeshObstacle& MakeObstacle(const Vector3f& position, bool onlyStationary = false)
    {
        GameObject* object = CreateGameObjectWithHideFlags("Obstacle", true, 0, "Transform", nullptr);
        m_Objects.push_back(object->GetInstanceID());
        object->QueryTransform()->SetPosition(position);
        NavMeshObstacle* obstacle =
            static_cast<NavMeshObstacle*>(AddComponent(*object, NavMeshObstacle::GetTypeStatic()));
        EXPECT_NE(nullptr, obstacle);
        obstacle->SetSize(Vector3f(0.5f, 0.5f, 0.5f));
        obstacle->SetCarveOnlyStationary(onlyStationary);
        obstacle->SetCarving(true);
        return *obstacle;
    }
    // One frame: the post-script update schedules carving, the next update swaps it in.
    void Frame()
    {
        m_Manager->UpdatePostScript();
        m_Manager->Update();
    }
    // True when some polygon touches a box of 0.05 to each side of the point, so points closer
    // than that to a hole's edge still count. The mesh is not checked for null.
    bool Walkable(float x, float z) const
    {
        const NavMesh* mesh = m_Manager->GetNavMesh();
        return mesh->FindNearestPoly(-1, Vector3f(x, 0, z), Vector3f(0.05f, 1.0f, 0.05f), nullptr) != 0;
    }
    // An empty result means no path or a path whose status is not 0. The buffer holds 32 corners
    // and is cut to the number found; an unobstructed path has two, its start and end.
    std::vector<Vector3f> Corners(const Vector3f& from, const Vector3f& to)
    {
        NavMeshPath path;
        QueryFilter filter;
        if (m_Manager->CalculatePolygonPath(path, from, to, filter) == 0 || path.status != 0)
            return {};
        std::vector<Vector3f> corners(32);
        corners.resize(size_t(m_Manager->CalculatePathCorners(corners.data(), 32, path)));
        return corners;
    }
    // Whether a corner path passes through the open x/z square of that half size around centre.
    static bool PassesThrough(const std::vector<Vector3f>& corners, const Vector3f& centre, float half)
    {
        // Tests 101 points on every segment; on one of 6 units they lie 0.06 apart, far less than
        // the 1-unit square the test asks about. Fewer than two corners give false, so check the
        // count first.
        for (size_t i = 1; i < corners.size(); ++i)
            for (int k = 0; k <= 100; ++k)
            {
                const Vector3f p = corners[i - 1] + (corners[i] - corners[i - 1]) * (float(k) / 100.0f);
                if (std::fabs(p.x - centre.x) < half && std::fabs(p.z - centre.z) < half)
                    return true;
            }
        return false;
    }
    // A tile still as baked points at the asset's own bytes, while a carved one has other data.
    // Looks only at the first tile of the first surface.
    bool BakedTileInMesh() const
    {
        const NavMeshManager::LoadedSurface& surface = m_Manager->GetSurfaces()[0];
        const NavMeshTile* tile = m_Manager->GetNavMesh()->TileOfRef(surface.tileRefs[0]);
        return tile != nullptr && tile->data == surface.data->GetNavMeshTiles()[0].m_MeshData.data();
    }

    NavMeshManager* m_Manager = nullptr;
    std::vector<NavMeshData*> m_Data;
    std::vector<int32_t> m_Objects;
};
} // namespace

TEST_F(NavMeshCarvingTest, ABoxCarvesAHoleThatFollowsItAndGoesWithIt)
{
    m_Manager->AddData(1, &MakeData());
    ASSERT_TRUE(Walkable(4, 4));
    const Vector3f straightFrom(1, 0, 4.1f), straightTo(7, 0, 4.1f);
    EXPECT_EQ(2u, Corners(straightFrom, straightTo).size()) << "a straight path before";

    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0.5f, 4));
    Frame();
    EXPECT_FALSE(Walkable(4, 4));
    EXPECT_FALSE(Walkable(3.6f, 4)) << "the agent radius is carved too";
    // The box reaches 3.5 and the agent radius of 0.25 widens the hole to 3.25, so 3.0 stays free.
    EXPECT_TRUE(Walkable(3.0f, 4));
    EXPECT_FALSE(BakedTileInMesh());
    const std::vector<Vector3f> around = Corners(straightFrom, straightTo);
    // More than two corners mean the path bends; the count also makes the check below meaningful,
    // as an empty path passes through nothing.
    ASSERT_GE(around.size(), 3u);
    EXPECT_FALSE(PassesThrough(around, Vector3f(4, 0, 4), 0.5f));

    // Standing still carves nothing more.
    m_Manager->UpdatePostScript();
    // Counted between the two halves of a frame, when scheduled work would still be pending.
    EXPECT_EQ(0u, m_Manager->GetCarving()->GetJobCount());
    m_Manager->Update();

    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(2, 0.5f, 6));
    Frame();
    EXPECT_TRUE(Walkable(4, 4)) << "the old hole is restored";
    EXPECT_FALSE(Walkable(2, 6));
    EXPECT_EQ(2u, Corners(straightFrom, straightTo).size());

    obstacle.GetGameObject().SetActive(false);
    // The obstacle leaves the manager's list at once, without waiting for a frame; the mesh
    // follows in the frame below.
    EXPECT_EQ(-1, obstacle.GetManagerIndex());
    Frame();
    EXPECT_TRUE(Walkable(2, 6));
    EXPECT_TRUE(BakedTileInMesh()) << "with no obstacle left the baked tile is back";
}

TEST_F(NavMeshCarvingTest, MovesBelowTheThresholdDoNotCarveAgain)
{
    m_Manager->AddData(1, &MakeData());
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0.5f, 4));
    obstacle.SetMoveThreshold(0.2f);
    Frame();
    const int32_t version = obstacle.GetCarveVersion();
    // 0.1 from the carved position, below the threshold of 0.2.
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(4.1f, 0.5f, 4));
    m_Manager->UpdatePostScript();
    EXPECT_EQ(version, obstacle.GetCarveVersion());
    EXPECT_EQ(0u, m_Manager->GetCarving()->GetJobCount());
    m_Manager->Update();
    // Only 0.2 from the last position but 0.3 from x = 4, where the hole is. Measured step by
    // step, a slowly moving obstacle could leave its hole behind.
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(4.3f, 0.5f, 4));
    m_Manager->UpdatePostScript();
    EXPECT_EQ(version + 1, obstacle.GetCarveVersion()) << "measured from where it last carved";
    EXPECT_EQ(1u, m_Manager->GetCarving()->GetJobCount());
    m_Manager->Update();
}

TEST_F(NavMeshCarvingTest, ASurfaceToRecarveMakesJobsOnlyWhereObstaclesStand)
{
    m_Manager->AddData(1, &MakeData());
    const int32_t surface = m_Manager->GetSurfaces()[0].surfaceID;
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(20, 0.5f, 20)); // beyond the tile and its margin
    Frame();
    NavMeshCarving& carving = *m_Manager->GetCarving();
    // Drives one round of carving by hand: mark the surface, let Update make the jobs, then
    // complete them. The job count is read before completion.
    carving.AddSurface(surface);
    carving.Update();
    EXPECT_EQ(0u, carving.GetJobCount());
    carving.Complete();

    // The box spans 7.6..8.6, so it reaches into the tile, which ends at x = 8, although its
    // centre is outside.
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(8.1f, 0.5f, 4)); // just past the side
    Frame();
    EXPECT_FALSE(BakedTileInMesh()) << "within an agent radius of the tile's side";
    carving.AddSurface(surface);
    carving.Update();
    EXPECT_EQ(1u, carving.GetJobCount());
    carving.ScheduleJobs();
    carving.Complete();
    EXPECT_FALSE(Walkable(7.9f, 4));
}

TEST_F(NavMeshCarvingTest, ALoadedSurfaceIsCarvedByObstaclesAlreadyStanding)
{
    // The mesh exists (and with it carving) before the obstacle registers.
    m_Manager->AddData(1, &MakeData());
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0.5f, 4));
    Frame();
    m_Manager->RemoveDataOfOwner(1);
    ASSERT_TRUE(m_Manager->GetSurfaces().empty());
    // The obstacle stays registered when the last surface goes, so a later load can still carve
    // around it.
    EXPECT_NE(-1, obstacle.GetManagerIndex());

    // No frame runs between this load and the checks, so the load itself has to finish the
    // carving.
    m_Manager->AddData(2, &MakeData());
    EXPECT_FALSE(Walkable(4, 4)) << "carved before the load returns";
    // The rest of the tile must survive; a tile that failed to load would also be unwalkable at
    // (4, 4).
    EXPECT_TRUE(Walkable(1, 1));
}

TEST_F(NavMeshCarvingTest, MovingObstaclesAreAvoidedUntilTheySettle)
{
    m_Manager->AddData(1, &MakeData());
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0.5f, 4), true);
    obstacle.SetTimeToStationary(0.25f);
    Frame(); // a new obstacle stands still: carved at once
    ASSERT_EQ(1u, m_Manager->GetObstacles().size());
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_FALSE(Walkable(4, 4));

    // Moving past the threshold: no longer carved, avoided through the crowd.
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(5, 0.5f, 4));
    Frame();
    EXPECT_TRUE(obstacle.IsMoving());
    // A carve handle and a crowd handle exclude each other here: an obstacle is either a hole or
    // something to steer round.
    EXPECT_EQ(-1, m_Manager->GetObstacles()[0].carveHandle);
    EXPECT_NE(0u, m_Manager->GetObstacles()[0].crowdHandle) << "avoided through the crowd";
    EXPECT_TRUE(Walkable(4, 4));
    EXPECT_TRUE(Walkable(5, 4));

    // Frames of 0.1 s; small moves (under a tenth of the threshold) still count as standing still.
    int frames = 0;
    while (obstacle.IsMoving() && frames < 20)
    {
        // Each step is 0.001, under 0.01, a tenth of the default threshold of 0.1. The still time
        // grows 0.1, 0.2, 0.3 and passes 0.25 in the third frame.
        obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(5 + 0.001f * float(frames), 0.5f, 4));
        obstacle.UpdateState(0.1f);
        Frame();
        ++frames;
    }
    EXPECT_EQ(3, frames) << "still for longer than 0.25 s";
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_NE(-1, m_Manager->GetObstacles()[0].carveHandle);
    EXPECT_EQ(0u, m_Manager->GetObstacles()[0].crowdHandle) << "carved obstacles leave the crowd";
    EXPECT_FALSE(Walkable(5, 4));

    // A larger move while moving starts the still time again.
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(6, 0.5f, 4));
    obstacle.UpdateState(0.1f);
    ASSERT_TRUE(obstacle.IsMoving());
    obstacle.UpdateState(0.1f);
    // Two updates but only 0.1: the first noticed the move and left the count at 0, the second
    // added its time.
    EXPECT_FLOAT_EQ(0.1f, obstacle.GetStillTime());
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(6.5f, 0.5f, 4));
    obstacle.UpdateState(0.1f);
    EXPECT_EQ(0.0f, obstacle.GetStillTime());
}

TEST_F(NavMeshCarvingTest, ObstacleSettingsAreCheckedAndScaled)
{
    m_Manager->AddData(1, &MakeData());
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(1, 0, 2));
    // One negative component rejects the whole vector; y and z stay 0.5 instead of becoming 1.
    obstacle.SetSize(Vector3f(-1, 1, 1));
    obstacle.SetShape(4);
    obstacle.SetMoveThreshold(std::nanf(""));
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), obstacle.GetSize());
    EXPECT_EQ(NavMeshObstacle::kObstacleShapeBox, obstacle.GetShape());
    EXPECT_FLOAT_EQ(0.1f, obstacle.GetMoveThreshold());

    Transform& transform = *obstacle.GetGameObject().QueryTransform();
    transform.SetLocalScale(Vector3f(2, -3, 1));
    obstacle.SetCenter(Vector3f(0, 1, 0));
    CarveShape record;
    obstacle.FillCarveRecord(record);
    EXPECT_EQ(kCarveShapeBox, record.kind);
    // The scale (2, -3, 1) turns the half sizes of 0.5 into 1, 1.5 and 0.5, without the sign. The
    // centre keeps it: 0 + 1 * -3 = -3. In x the bounds start at 1 - 1 = 0, in z they end at 2 +
    // 0.5 = 2.5.
    EXPECT_EQ(Vector3f(1.0f, 1.5f, 0.5f), record.extents);
    EXPECT_NEAR(-3.0f, record.center.y, 1e-5f) << "the centre is a point of the object's space";
    EXPECT_NEAR(0.0f, record.boundsMin.x, 1e-5f);
    EXPECT_NEAR(2.5f, record.boundsMax.z, 1e-5f);

    obstacle.SetShape(NavMeshObstacle::kObstacleShapeCapsule);
    // x gives 0.5 * 2 = 1 and z gives 0.5 * 1 = 0.5; the larger, 1, is used for both.
    EXPECT_EQ(Vector3f(1.0f, 1.5f, 1.0f), obstacle.GetScaledSize()) << "a capsule's radius takes the larger scale";
}

namespace
{
// The obstacle's stored fields as a file holds them.
struct StoredObstacle
{
    // The order of the members is also the order of the braced initialisers in the test below, so
    // moving one changes the meaning of the repaired row.
    int32_t shape = 0;
    Vector3f center{1, 2, 3};
    Vector3f size{0.25f, 1.5f, 0.25f};
    uint8_t carve = 1;
    uint8_t carveOnlyStationary = 0;
    float moveThreshold = 0.3f;
    float timeToStationary = 1.25f;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(carve, "m_Carve");
        transfer.Transfer(carveOnlyStationary, "m_CarveOnlyStationary");
        transfer.Align();
        transfer.Transfer(moveThreshold, "m_MoveThreshold");
        transfer.Transfer(timeToStationary, "m_TimeToStationary");
    }
};
} // namespace

TEST_F(NavMeshCarvingTest, StoredObstaclesReadInBothByteOrders)
{
    // The second row stores values out of range: shape 7 loads as a box, the size -1 becomes 1
    // while 2 and 3 stay, and the threshold -0.5 becomes 0.1. Unlike SetSize, loading keeps the
    // usable parts of a bad size.
    struct Case
    {
        const char* name;
        StoredObstacle stored;
        int32_t shape;
        Vector3f size;
        float threshold;
    } cases[] = {
        {"capsule", StoredObstacle{}, NavMeshObstacle::kObstacleShapeCapsule, Vector3f(0.25f, 1.5f, 0.25f), 0.3f},
        {"repaired", StoredObstacle{7, Vector3f(0, 0, 0), Vector3f(-1, 2, 3), 0, 1, -0.5f, 1.25f},
         NavMeshObstacle::kObstacleShapeBox, Vector3f(1, 2, 3), 0.1f},
    };
    for (const Case& c : cases)
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big-endian" : ""));
            TypeTree tree;
            TypeTreeGenerate generate(tree);
            generate.BeginTransfer("Base", "NavMeshObstacle", kMetaNone);
            generate.SetVersion(NavMeshObstacle::kStoredVersion);
            StoredObstacle stored = c.stored;
            stored.Transfer(generate);
            generate.EndTransfer();
            BinaryWrite writer;
            stored.Transfer(writer);
            std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
            if (bigEndian)
            {
                std::string error;
                ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
            }
            NavMeshObstacle* target = CreateObjectFromCode<NavMeshObstacle>();
            SafeBinaryRead reader(tree, bytes.data(), bytes.size(),
                                  bigEndian ? kTransferSwapEndian : kTransferNoOptions);
            target->VirtualTransfer(reader);
            EXPECT_FALSE(reader.HasError());
            target->AwakeFromLoad(kAwakeFromLoadFromFile);
            EXPECT_EQ(c.shape, target->GetShape());
            EXPECT_EQ(c.stored.center, target->GetCenter());
            EXPECT_EQ(c.size, target->GetSize());
            EXPECT_EQ(c.stored.carve != 0, target->GetCarving());
            EXPECT_EQ(c.stored.carveOnlyStationary != 0, target->GetCarveOnlyStationary());
            EXPECT_FLOAT_EQ(c.threshold, target->GetMoveThreshold());
            EXPECT_FLOAT_EQ(1.25f, target->GetTimeToStationary());
            DestroySingleObject(target);
        }
}

TEST_F(NavMeshCarvingTest, AnObstacleMeasuresItsVelocityOncePerFrameTime)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0.5f, 4));
    Transform& transform = *obstacle.GetGameObject().QueryTransform();
    // Only records position and time for the next call to measure from.
    obstacle.UpdateVelocity(10.0);
    EXPECT_EQ(Vector3f(0, 0, 0), obstacle.GetVelocity()) << "one sample gives no velocity";
    transform.SetPosition(Vector3f(5, 0.5f, 3.5f));
    obstacle.UpdateVelocity(10.5);
    EXPECT_EQ(Vector3f(2, 0, -1), obstacle.GetVelocity());
    transform.SetPosition(Vector3f(9, 0.5f, 3.5f));
    obstacle.UpdateVelocity(10.5);
    EXPECT_EQ(Vector3f(2, 0, -1), obstacle.GetVelocity()) << "a second update in the same frame changes nothing";
    obstacle.UpdateVelocity(11.5);
    // The ignored call at 10.5 kept no position either: the move is still measured from x = 5, so
    // it is 4 units in one second. Had that call stored x = 9, this would be 0.
    EXPECT_EQ(Vector3f(4, 0, 0), obstacle.GetVelocity());
    obstacle.UpdateVelocity(11.75);
    EXPECT_EQ(Vector3f(0, 0, 0), obstacle.GetVelocity()) << "standing still";
}

// The crowd predicts a moving obstacle from the velocity the obstacle reports. (The tests run
// without a time manager, so the manager's frames all come at time 0.)
TEST_F(NavMeshCarvingTest, AMovingObstacleTellsTheCrowdItsVelocity)
{
    m_Manager->AddData(1, &MakeData());
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(2, 0.5f, 4));
    // An obstacle that does not carve is given to the crowd instead, which is where its velocity
    // is read below.
    obstacle.SetCarving(false);
    // The first sample, half a second before the time 0 at which the frame takes the second.
    obstacle.UpdateVelocity(-0.5);
    obstacle.GetGameObject().QueryTransform()->SetPosition(Vector3f(2.5f, 0.5f, 3.75f));
    Frame();
    ASSERT_EQ(1u, m_Manager->GetObstacles().size());
    const CrowdObstacle* crowdObstacle =
        m_Manager->GetCrowdManager()->GetObstacle(m_Manager->GetObstacles()[0].crowdHandle);
    ASSERT_NE(nullptr, crowdObstacle);
    EXPECT_EQ(Vector3f(1, 0, -0.5f), crowdObstacle->velocity) << "moved (0.5, 0, -0.25) in half a second";
    EXPECT_EQ(Vector3f(2.5f, 0.5f, 3.75f), crowdObstacle->position);
}

// Obstacles outlive a manager that goes: they keep no index into its list, so the next manager
// takes them when they are enabled again.
TEST_F(NavMeshCarvingTest, ObstaclesForgetTheirIndexWhenTheManagerGoes)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0.5f, 4));
    ASSERT_EQ(0, obstacle.GetManagerIndex());
    CleanupNavMeshManager();
    EXPECT_EQ(-1, obstacle.GetManagerIndex());
    InitializeNavMeshManager();
    // The old pointer is dead after the cleanup, and TearDown uses this member too.
    m_Manager = GetNavMeshManager();
    ASSERT_NE(nullptr, m_Manager);
    // Switched off first so that enabling is a real change. The index is already -1, so the
    // obstacle holds no place in the new manager's list that would have to be given up.
    obstacle.SetEnabled(false);
    obstacle.SetEnabled(true);
    EXPECT_EQ(0, obstacle.GetManagerIndex());
    ASSERT_EQ(1u, m_Manager->GetObstacles().size());
    EXPECT_EQ(&obstacle, m_Manager->GetObstacles()[0].obstacle);
}
