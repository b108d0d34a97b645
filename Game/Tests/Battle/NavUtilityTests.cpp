// The battle logic's distance toolbox: strict proximity tests, clamped interpolation, the
// truncating conversions (guarded against values no int holds), the ray's point at a height, and
// path lengths over navigation meshes written by DataBuilder's tile writer.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Tests/Fixtures/GameNavigationFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/AIModule/AIModuleImage.h"

namespace
{
using Game::NavUtility;
using TevraEngine::Vector3;
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class NavUtilityTest : public GameSceneTest
{
};

TEST_F(NavUtilityTest, ProximityIsStrictOnBothSides)
{
    const struct
    {
        Vector3 a, b;
        float radius;
        bool within, farther;
    } cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 5.0f, false, false}, // exactly the radius apart
        {{0, 0, 0}, {3, 4, 0}, 5.01f, true, false},
        {{0, 0, 0}, {3, 4, 0}, 4.99f, false, true},
        {{1, 1, 1}, {1, 1, 1}, 0.0f, false, false},
        {{0, 0, 0}, {0, 10, 0}, 9.0f, false, true}, // height counts in space
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "radius " << test.radius);
        EXPECT_EQ(NavUtility::IsWithinDistance(test.a, test.b, test.radius), test.within);
        EXPECT_EQ(NavUtility::IsFartherThan(test.a, test.b, test.radius), test.farther);
    }
    EXPECT_TRUE(NavUtility::WithinSquareXZ({0, 100, 0}, {5.9f, 0, -5.9f}, 6.0f));
    EXPECT_FALSE(NavUtility::WithinSquareXZ({0, 0, 0}, {6.0f, 0, 0}, 6.0f));
    EXPECT_FALSE(NavUtility::OutsideSquareXZ({0, 0, 0}, {6.0f, 0, -6.0f}, 6.0f)); // on the edge
    EXPECT_TRUE(NavUtility::OutsideSquareXZ({0, 0, 0}, {0, 0, -6.5f}, 6.0f));
}

TEST_F(NavUtilityTest, TruncationsFollowTheirRulesAndRefuseNoValue)
{
    const struct
    {
        float x;
        int32_t roundedHalfUp;
    } rounding[] = {{2.5f, 3}, {0.49f, 0}, {-0.6f, 0}, {-1.7f, -1}, {-0.5f, 0},
                    {kNaN, 0}, {kInf, 0},  {-kInf, 0}, {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}};
    for (const auto& test : rounding)
    {
        SCOPED_TRACE(testing::Message() << "x " << test.x);
        EXPECT_EQ(NavUtility::RoundHalfUp(test.x), test.roundedHalfUp);
    }
    EXPECT_FLOAT_EQ(NavUtility::Quantize(1.27f, 10.0f), 1.2f);
    EXPECT_FLOAT_EQ(NavUtility::Quantize(-1.27f, 10.0f), -1.2f);
    EXPECT_FLOAT_EQ(NavUtility::Quantize(0.999f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(NavUtility::Quantize(kNaN, 10.0f), 0.0f);
    const Vector3 quantized = NavUtility::Quantize(Vector3{1.27f, -2.55f, 0.05f}, 10.0f);
    EXPECT_FLOAT_EQ(quantized.x, 1.2f);
    EXPECT_FLOAT_EQ(quantized.y, -2.5f);
    EXPECT_FLOAT_EQ(quantized.z, 0.0f);
    const Vector3 flat = NavUtility::ZeroMaskedAxes(Vector3{1, 2, 3}, Vector3{0, 1, 0.5f});
    EXPECT_EQ(flat.x, 1.0f);
    EXPECT_EQ(flat.y, 0.0f);
    EXPECT_EQ(flat.z, 3.0f); // 0.5 counts as 0
    EXPECT_EQ(NavUtility::ZeroMaskedAxes(Vector3{1, 2, 3}, Vector3{kNaN, kInf, -1}).z, 0.0f);
    EXPECT_EQ(Game::RoundToIntSafe(2.5f), 2);
    EXPECT_EQ(Game::RoundToIntSafe(3.5f), 4);
    EXPECT_EQ(Game::RoundToIntSafe(kNaN), 0);
    EXPECT_EQ(NavUtility::Abs(-7), 7);
    EXPECT_EQ(NavUtility::Abs(INT32_MIN), INT32_MAX);
    EXPECT_EQ(NavUtility::Abs(-2.5f), 2.5f);
}

TEST_F(NavUtilityTest, LerpClampsOnlyOutsideZeroToOne)
{
    EXPECT_EQ(NavUtility::LerpClamped(2.0f, 4.0f, -0.1f), 2.0f);
    EXPECT_EQ(NavUtility::LerpClamped(2.0f, 4.0f, 1.1f), 4.0f);
    EXPECT_EQ(NavUtility::LerpClamped(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_EQ(NavUtility::LerpClamped(2.0f, 4.0f, 1.0f), 4.0f);
    const Vector3 v = NavUtility::LerpClamped(Vector3{0, 0, 0}, Vector3{2, 4, 8}, 0.5f);
    EXPECT_EQ(v.z, 4.0f);
    EXPECT_EQ(NavUtility::LerpClamped(TevraEngine::Vector2{0, 0}, TevraEngine::Vector2{2, 4}, 3.0f).y, 4.0f);
}

TEST_F(NavUtilityTest, RayPointAtHeightAndCornersLength)
{
    const TevraEngine::Ray down = {{3, 10, 4}, {0, -1, 0}};
    const Vector3 ground = NavUtility::RayPointAtHeight(down, 0.0f);
    EXPECT_EQ(ground.x, 3.0f);
    EXPECT_EQ(ground.y, 0.0f);
    EXPECT_EQ(ground.z, 4.0f);
    const TevraEngine::Ray slanted = {{0, 10, 0}, {0.6f, -0.8f, 0}};
    EXPECT_FLOAT_EQ(NavUtility::RayPointAtHeight(slanted, 2.0f).x, 6.0f);
    // A ray parallel to the plane never meets it: its origin at that height, not infinities.
    const TevraEngine::Ray level = {{1, 5, 2}, {1, 0, 0}};
    const Vector3 parallel = NavUtility::RayPointAtHeight(level, 0.0f);
    EXPECT_TRUE(std::isfinite(parallel.x));
    EXPECT_EQ(parallel.y, 0.0f);

    osk::Array* corners = osk::NewArray(Vector3::GetClass(), 3);
    Vector3* points = osk::ArrayElements<Vector3>(corners);
    points[0] = {0, 0, 0};
    points[1] = {3, 0, 4};
    points[2] = {3, 0, 10};
    osk::Collect();
    EXPECT_FLOAT_EQ(NavUtility::CornersLength(corners), 11.0f);
    EXPECT_FLOAT_EQ(NavUtility::CornersLength(osk::NewArray(Vector3::GetClass(), 1)), 0.0f);
    EXPECT_FLOAT_EQ(NavUtility::CornersLength(nullptr), 0.0f);
}
} // namespace

namespace
{
namespace ai = TevraEngine::AI;

// Path lengths over grid tiles of 1-unit polygons (x = 4 * column .. 4 * column + 4, z = 0..4)
// whose polygons are of the area the game's paths take (4, mask 16) unless a test says another.
class NavUtilityPathTest : public GameNavigationTest
{
protected:
    void TearDown() override
    {
        Game::NavUtility::sharedPath = nullptr;
        GameNavigationTest::TearDown();
    }
    void Load(std::vector<int32_t> columns, std::vector<NavMeshGridCell> holes = {}, uint8_t area = 4)
    {
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        for (int32_t column : columns)
        {
            NavMeshGridTileDescription tile;
            tile.tileX = column;
            tile.area = area;
            tile.flags = 1u << area; // a polygon passes a mask by its area's bit
            if (column == 0)
                tile.holes = holes;
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(tile);
            data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        AddNavigation(data);
    }
};

TEST_F(NavUtilityPathTest, PathLengthsAreMeasuredAlongCompletePathsOnly)
{
    // A wall of holes in column 1, rows 0 to 2: the way from column 0 to column 2 goes round it.
    Load({0, 2}, {{1, 0}, {1, 1}, {1, 2}});
    const float round = 2.0f * std::sqrt(0.5f * 0.5f + 2.5f * 2.5f) + 1.0f;
    const struct
    {
        const char* name;
        Vector3 from, to;
        int32_t mask;
        float length;
    } cases[] = {
        {"straight", {0.5f, 0, 3.5f}, {3.5f, 0, 3.5f}, 16, 3.0f},
        {"round the wall", {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, 16, round},
        {"to the same point", {0.5f, 0, 3.5f}, {0.5f, 0, 3.5f}, 16, 0.0f},
        {"to another island (a partial path)", {0.5f, 0, 0.5f}, {9.5f, 0, 0.5f}, 16, -1.0f},
        {"over areas the mask leaves out", {0.5f, 0, 3.5f}, {3.5f, 0, 3.5f}, 1, -1.0f},
        {"from far off the mesh", {0.5f, 0, 40.0f}, {3.5f, 0, 3.5f}, 16, -1.0f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        osk::Collect();
        EXPECT_NEAR(NavUtility::PathLength(test.from, test.to, test.mask), test.length, 1e-3f);
    }
    // The path object is made once and reused.
    ai::NavMeshPath* shared = NavUtility::sharedPath;
    NavUtility::PathLength({0.5f, 0, 3.5f}, {3.5f, 0, 3.5f}, 16);
    EXPECT_EQ(NavUtility::sharedPath, shared);
}

TEST_F(NavUtilityPathTest, SampledPathsSnapTheirEndsWithinTheSampleDistance)
{
    Load({0});
    const struct
    {
        const char* name;
        Vector3 from, to;
        float length;
    } cases[] = {
        {"ends 3 above the mesh", {0.5f, 3.0f, 3.5f}, {3.5f, 3.0f, 3.5f}, 3.0f},
        {"an end 12 off the mesh stays where it is", {0.5f, 0, 3.5f}, {3.5f, 0, 15.5f}, -1.0f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_NEAR(NavUtility::PathLengthSampled(test.from, test.to, NavUtility::kPathSampleDistance,
                                                  NavUtility::kPathAreaMask),
                    test.length, 1e-3f);
    }
    const Vector3 snapped = NavUtility::SamplePositionOrSelf({1.5f, 2.0f, 1.5f}, 10.0f, 16);
    EXPECT_NEAR(snapped.y, 0.0f, 1e-4f);
    const Vector3 kept = NavUtility::SamplePositionOrSelf({1.5f, 20.0f, 1.5f}, 10.0f, 16);
    EXPECT_EQ(kept.y, 20.0f);
}

TEST_F(NavUtilityPathTest, AMeshOfOtherAreasGivesTheGameNoPaths)
{
    Load({0}, {}, 0);
    EXPECT_EQ(NavUtility::PathLength({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, NavUtility::kPathAreaMask), -1.0f);
    EXPECT_EQ(NavUtility::SamplePositionOrSelf({1.5f, 2.0f, 1.5f}, 10.0f, NavUtility::kPathAreaMask).y, 2.0f);
}
} // namespace
