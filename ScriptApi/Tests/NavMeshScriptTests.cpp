// The navigation queries' script classes against the navigation manager: positions sampled on a
// grid mesh, paths with their status and corners (computed once per calculation, the same array
// to every caller), and the refusals of null and record-less paths.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AIModule/AIModuleImage.h"
#include "ScriptApi/AIModule/NavMesh.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace ai = TevraEngine::AI;
using TevraEngine::Vector3;

constexpr int32_t kOwner = 7;

// A 4 x 4 grid of 1-unit polygons per tile; x = 0..4, z = 0..4 for tile 0.
class NavMeshScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {ai::kAIModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        ASSERT_NE(nullptr, GetNavMeshManager());
    }
    void TearDown() override
    {
        if (m_Data != nullptr)
        {
            GetNavMeshManager()->RemoveDataOfOwner(kOwner);
            DestroySingleObject(m_Data);
        }
        EngineObjectsTest::TearDown();
    }
    // Tiles at the given columns of row 0; holes at the given cells of tile 0; area 2 at areaCells.
    void Load(std::vector<int32_t> columns, std::vector<NavMeshGridCell> holes = {},
              std::vector<NavMeshGridCellArea> areas = {})
    {
        m_Data = CreateObjectFromCode<NavMeshData>();
        m_Data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        for (int32_t column : columns)
        {
            NavMeshGridTileDescription d;
            d.tileX = column;
            if (column == 0)
            {
                d.holes = holes;
                d.areas = areas;
            }
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
            m_Data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        GetNavMeshManager()->AddData(kOwner, m_Data);
        ASSERT_EQ(1u, GetNavMeshManager()->GetSurfaces().size());
    }
    static ai::NavMeshPath* NewPath()
    {
        auto* path = static_cast<ai::NavMeshPath*>(osk::AllocateObject(ai::NavMeshPath::GetClass()));
        ai::NavMeshPath::Ctor(path);
        return path;
    }
    static std::vector<Vector3> Corners(ai::NavMeshPath* path)
    {
        osk::Array* corners = ai::NavMeshPath::get_corners(path);
        std::vector<Vector3> out;
        for (int64_t i = 0; corners != nullptr && i < static_cast<int64_t>(corners->length); ++i)
            out.push_back(osk::ArrayElements<Vector3>(corners)[i]);
        return out;
    }
    NavMeshData* m_Data = nullptr;
};

void ExpectNear(const Vector3& expected, const Vector3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

TEST_F(NavMeshScriptTest, SamplesFindTheNearestPointWithinReachOfTheMaskedAreas)
{
    Load({0});
    struct Case
    {
        Vector3 source;
        float maxDistance;
        int32_t mask;
        bool found;
        Vector3 position;
    };
    const Case cases[] = {
        {{1.5f, 0.5f, 2.5f}, 1.0f, -1, true, {1.5f, 0.0f, 2.5f}},
        {{1.5f, 0.5f, 2.5f}, 0.2f, -1, false, {}},              // nearer than the polygon is: nothing
        {{0.5f, 0.2f, 0.5f}, 1.0f, 1, true, {0.5f, 0.0f, 0.5f}}, // the mesh's polygons carry bit 0
        {{1.5f, 0.2f, 2.5f}, 0.5f, 1 << 2, false, {}},          // and no other
        {{1.5f, 0.2f, 2.5f}, 0.5f, 0, false, {}},               // an empty mask passes nothing
    };
    for (const Case& c : cases)
    {
        ai::NavMeshHit hit;
        std::memset(&hit, 0x5A, sizeof(hit));
        EXPECT_EQ(c.found, ai::NavMesh::SamplePosition(c.source, hit, c.maxDistance, c.mask))
            << c.source.x << "," << c.source.z << " mask " << c.mask;
        if (c.found)
        {
            ExpectNear(c.position, ai::NavMeshHit::get_position(&hit));
            EXPECT_TRUE(ai::NavMeshHit::get_hit(&hit));
            EXPECT_NEAR(c.source.y, ai::NavMeshHit::get_distance(&hit), 1e-4f);
        }
        else
        {
            EXPECT_TRUE(std::isinf(hit.m_Position.x) && std::isinf(hit.m_Position.y) && std::isinf(hit.m_Position.z));
            EXPECT_TRUE(std::isinf(hit.m_Distance));
            EXPECT_EQ(0.0f, hit.m_Normal.x);
            EXPECT_EQ(0, hit.m_Mask);
            EXPECT_FALSE(ai::NavMeshHit::get_hit(&hit));
        }
    }
}

TEST_F(NavMeshScriptTest, APathGoesAroundAWallAndItsCornersAreComputedOncePerCalculation)
{
    // A wall of holes at x 2..3, z 0..3: the way from x 1.5 to x 3.5 turns round its end.
    Load({0}, {{2, 0}, {2, 1}, {2, 2}});
    ai::NavMeshPath* path = NewPath();
    EXPECT_EQ(ai::NavMeshPathStatus::PathInvalid, ai::NavMeshPath::get_status(path)) << "a new path";
    EXPECT_TRUE(Corners(path).empty());

    ASSERT_TRUE(ai::NavMesh::CalculatePath({1.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, ai::NavMesh::kAllAreas, path));
    EXPECT_EQ(ai::NavMeshPathStatus::PathComplete, ai::NavMeshPath::get_status(path));
    const std::vector<Vector3> corners = Corners(path);
    ASSERT_EQ(4u, corners.size());
    ExpectNear({1.5f, 0, 0.5f}, corners[0]);
    ExpectNear({2.0f, 0, 3.0f}, corners[1]);
    ExpectNear({3.0f, 0, 3.0f}, corners[2]);
    ExpectNear({3.5f, 0, 0.5f}, corners[3]);
    osk::Array* first = ai::NavMeshPath::get_corners(path);
    EXPECT_EQ(first, ai::NavMeshPath::get_corners(path)) << "the cached array itself";

    // Calculated again, the corners are the new path's even though they were read before.
    ASSERT_TRUE(ai::NavMesh::CalculatePath({0.5f, 0, 3.5f}, {3.5f, 0, 3.5f}, ai::NavMesh::kAllAreas, path));
    EXPECT_NE(first, ai::NavMeshPath::get_corners(path));
    const std::vector<Vector3> straight = Corners(path);
    ASSERT_EQ(2u, straight.size());
    ExpectNear({3.5f, 0, 3.5f}, straight[1]);

    // Cleared, it is invalid and has no corners.
    ai::NavMeshPath::ClearCorners(path);
    EXPECT_EQ(ai::NavMeshPathStatus::PathInvalid, ai::NavMeshPath::get_status(path));
    EXPECT_TRUE(Corners(path).empty());
}

TEST_F(NavMeshScriptTest, PathsTowardsUnreachableOrNonFiniteTargets)
{
    // Two tiles with a gap between them: tile 2 cannot be reached from tile 0.
    Load({0, 2});
    ai::NavMeshPath* path = NewPath();
    ASSERT_TRUE(ai::NavMesh::CalculatePath({0.5f, 0, 1.5f}, {9.5f, 0, 1.5f}, ai::NavMesh::kAllAreas, path));
    EXPECT_EQ(ai::NavMeshPathStatus::PathPartial, ai::NavMeshPath::get_status(path));
    const std::vector<Vector3> corners = Corners(path);
    ASSERT_FALSE(corners.empty());
    ExpectNear({4.0f, 0, 1.5f}, corners.back()); // the reachable point nearest to the target

    const float nan = std::nanf("");
    const Vector3 bad[] = {{nan, 0, 1.5f}, {INFINITY, 0, 1.5f}, {0.5f, -INFINITY, 1.5f}};
    for (const Vector3& target : bad)
    {
        EXPECT_FALSE(ai::NavMesh::CalculatePath({0.5f, 0, 1.5f}, target, ai::NavMesh::kAllAreas, path));
        EXPECT_EQ(ai::NavMeshPathStatus::PathInvalid, ai::NavMeshPath::get_status(path));
        EXPECT_TRUE(Corners(path).empty());
    }
}

TEST_F(NavMeshScriptTest, NullPathsAndPathsWithoutARecordAreRefused)
{
    Load({0});
    EXPECT_EQ(CatchScriptException([] {
                  ai::NavMesh::CalculatePath({0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, -1, nullptr);
              }).className,
              "System.NullReferenceException");
    auto* bare = static_cast<ai::NavMeshPath*>(osk::AllocateObject(ai::NavMeshPath::GetClass()));
    osk::Object* raised = nullptr;
    try
    {
        ai::NavMeshPath::get_status(bare);
    }
    catch (const osk::ScriptException& exception)
    {
        raised = exception.GetException();
    }
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.ArgumentNullException", osk::GetFullName(raised->klass));
    EXPECT_EQ("_tevra_self", osk::ToUtf8(static_cast<osk::ArgumentException*>(raised)->paramName));
    EXPECT_EQ(CatchScriptException([&] { ai::NavMeshPath::get_corners(bare); }).className,
              "System.ArgumentNullException");
    EXPECT_EQ(CatchScriptException([&] { ai::NavMeshPath::ClearCorners(bare); }).className,
              "System.ArgumentNullException");
    // Its finaliser hands a null record back, which is accepted.
    ai::NavMeshPath::Finalize(bare);

    // A collected path's record is freed by its finaliser (the leak check would see it otherwise).
    for (int i = 0; i < 8; ++i)
        NewPath();
    osk::Collect();
}
