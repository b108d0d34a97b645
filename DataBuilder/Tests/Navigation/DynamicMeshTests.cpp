// The editable polygon mesh that carving cuts: welding, subtracting footprints, merging the
// pieces and the cleanup, on hand-made polygons.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/AI/Carving/DynamicMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
// Builds small flat meshes by hand, cuts them with box-shaped hulls and checks what is left
// against numbers that can be worked out on paper. The helpers make outlines and hulls and measure
// the result as signed area, corner mean and connectivity, so a test need not know how a polygon
// was split. A carving test adds its polygons, calls Carve and, when something was cut, Cleanup
// before it measures. The remaining tests drive vertex welding and Cleanup directly.
constexpr float kEpsilon = 0.01f;

// Polygons of the mesh are wound clockwise seen with x right and z up (x/z plane, y up).
std::vector<Vector3f> Square(float x0, float z0, float x1, float z1)
{
    // The corner order matters: reversed, the outline would have negative area, and Cleanup drops
    // such polygons.
    return {Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1), Vector3f(x1, 0, z0)};
}

// One vertical plane stands on each edge, the modulo closing the last corner back to the first, so
// the hull has no top or bottom. The tags name the polygons it may cut; an empty list cuts
// nothing.
DynamicMesh::DetailHull SquareHull(float x0, float z0, float x1, float z1, std::vector<int32_t> tags)
{
    DynamicMesh::DetailHull hull;
    const std::vector<Vector3f> outline = Square(x0, z0, x1, z1);
    for (size_t i = 0; i < outline.size(); ++i)
        hull.planes.push_back(VerticalEdgePlane(outline[i], outline[(i + 1) % outline.size()]));
    for (int32_t tag : tags)
        hull.polys.push_back(tag);
    return hull;
}

// Signed area by a triangle fan from corner 0. A 2 x 2 square gives two cross products of 4, and
// half their sum is 4; a polygon wound the other way comes out negative.
float Area(const DynamicMesh& mesh, int p)
{
    const DynamicMesh::Poly& poly = mesh.GetPoly(p);
    const Vector3f& origin = mesh.GetVertex(poly.verts[0]);
    float area = 0.0f;
    for (int k = 2; k < poly.vertCount; ++k)
        area += Perp2D(mesh.GetVertex(poly.verts[k - 1]) - origin, mesh.GetVertex(poly.verts[k]) - origin);
    return area * 0.5f;
}

// The mean of the corners, not the area centre. For a convex polygon it lies strictly inside, so
// it can tell whether a piece sits in a hole.
Vector3f Centroid(const DynamicMesh& mesh, int p)
{
    const DynamicMesh::Poly& poly = mesh.GetPoly(p);
    Vector3f sum(0, 0, 0);
    for (int k = 0; k < poly.vertCount; ++k)
        sum = sum + mesh.GetVertex(poly.verts[k]);
    return sum / float(poly.vertCount);
}

float TotalArea(const DynamicMesh& mesh)
{
    float total = 0.0f;
    for (int p = 0; p < mesh.PolyCount(); ++p)
        total += Area(mesh, p);
    return total;
}

// Every polygon convex with 3 to 6 corners; neighbour links point back.
void ExpectWellFormed(const DynamicMesh& mesh)
{
    for (int p = 0; p < mesh.PolyCount(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        // A failed ASSERT leaves only this helper; the calling test goes on. The count is checked
        // first because the loop below indexes by it.
        ASSERT_GE(poly.vertCount, 3);
        ASSERT_LE(poly.vertCount, 6);
        for (int k = 0; k < poly.vertCount; ++k)
        {
            // Adding vertCount before the modulo keeps the index from going negative at corner 0.
            // The turn must be strictly positive, so a corner on a straight edge fails too.
            const Vector3f& a = mesh.GetVertex(poly.verts[(k + poly.vertCount - 1) % poly.vertCount]);
            const Vector3f& b = mesh.GetVertex(poly.verts[k]);
            const Vector3f& c = mesh.GetVertex(poly.verts[(k + 1) % poly.vertCount]);
            EXPECT_GT(Perp2D(b - a, c - b), 0.0f) << "polygon " << p << " corner " << k;
            // Links hold the neighbour's index plus one, which leaves 0 free to mean no neighbour.
            const uint16_t n = poly.neis[k];
            if (n == 0)
                continue;
            const DynamicMesh::Poly& other = mesh.GetPoly(n - 1);
            bool back = false;
            for (int e = 0; e < other.vertCount; ++e)
                back = back || other.neis[e] == p + 1;
            EXPECT_TRUE(back) << p << " -> " << n - 1;
        }
    }
}

// Polygons reachable from polygon 0 through neighbour links.
int Reachable(const DynamicMesh& mesh)
{
    // Depth-first flood fill. The mesh must have at least one polygon, since polygon 0 is marked
    // without a check. A result equal to PolyCount means one connected mesh.
    std::vector<bool> seen(size_t(mesh.PolyCount()), false);
    std::vector<int> stack{0};
    seen[0] = true;
    int count = 0;
    while (!stack.empty())
    {
        const int p = stack.back();
        stack.pop_back();
        ++count;
        const DynamicMesh::Poly& poly = mesh.GetPoly(p);
        for (int k = 0; k < poly.vertCount; ++k)
            if (poly.neis[k] != 0 && !seen[poly.neis[k] - 1u])
            {
                // Marking on push rather than on pop keeps a polygon reached from two sides from
                // being stacked and counted twice.
                seen[poly.neis[k] - 1u] = true;
                stack.push_back(poly.neis[k] - 1);
            }
    }
    return count;
}
} // namespace

TEST(DynamicMesh, WeldsWithinTheRadiusOnly)
{
    const float r = 0.1f;
    struct Case
    {
        Vector3f second;
        int vertices;
    } cases[] = {
        {Vector3f(1.09f, 0, 1), 1},         // 0.9 r apart: one vertex
        {Vector3f(1.11f, 0, 1), 2},         // 1.1 r apart: two
        {Vector3f(1, 0.09f, 1), 1},         // welding is three-dimensional
        {Vector3f(-1.0f, 0, -1.0f), 2},     // far away, other cells
        {Vector3f(0.999f, 0, 1.0f - 0.05f), 1},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(r, kEpsilon);
        const int a = mesh.FindOrAddVertex(Vector3f(1, 0, 1), true);
        const int b = mesh.FindOrAddVertex(c.second, true);
        EXPECT_EQ(c.vertices, mesh.VertCount()) << c.second.x << " " << c.second.y << " " << c.second.z;
        EXPECT_EQ(c.vertices == 1, a == b);
    }
}

TEST(DynamicMesh, WeldingSnapsOutwardsButNeverInwards)
{
    DynamicMesh mesh(0.1f, kEpsilon);
    const int a = mesh.FindOrAddVertex(Vector3f(1, 0, -1), true);
    // About 0.07 away, inside the radius of 0.1, so the same index comes back. x moves from 1 to
    // 1.05 and z from -1 to -1.05, while y keeps its first value.
    EXPECT_EQ(a, mesh.FindOrAddVertex(Vector3f(1.05f, 0.02f, -1.05f), true));
    EXPECT_FLOAT_EQ(1.05f, mesh.GetVertex(a).x);
    EXPECT_FLOAT_EQ(-1.05f, mesh.GetVertex(a).z);
    EXPECT_FLOAT_EQ(0.0f, mesh.GetVertex(a).y);
    EXPECT_EQ(a, mesh.FindOrAddVertex(Vector3f(1.0f, 0, -1.0f), true));
    EXPECT_FLOAT_EQ(1.05f, mesh.GetVertex(a).x);
    // At about 0.064 from the moved vertex this still welds, but with false as the last argument
    // the stored position stays, though 1.09 lies further out.
    EXPECT_EQ(a, mesh.FindOrAddVertex(Vector3f(1.09f, 0, -1.0f), false));
    EXPECT_FLOAT_EQ(1.05f, mesh.GetVertex(a).x);
}

TEST(DynamicMesh, RefusesPolygonsItCannotStore)
{
    DynamicMesh mesh(0.01f, kEpsilon);
    const std::vector<Vector3f> seven(7, Vector3f(0, 0, 0));
    EXPECT_FALSE(mesh.AddPolygon(seven.data(), 7, 0, 0));
    const uint16_t indices[3] = {0, 1, 2};
    EXPECT_FALSE(mesh.AddPolygonFromIndices(indices, 0, 3)); // no vertices yet
    EXPECT_EQ(0, mesh.PolyCount());
}

TEST(DynamicMesh, AHoleInTheMiddleLeavesConvexPiecesAround)
{
    DynamicMesh mesh(kEpsilon, kEpsilon);
    const std::vector<Vector3f> square = Square(0, 0, 2, 2);
    ASSERT_TRUE(mesh.AddPolygon(square.data(), 4, 7, 0));
    dynamic_array<DynamicMesh::DetailHull> hulls;
    hulls.push_back(SquareHull(0.5f, 0.5f, 1.5f, 1.5f, {7}));
    ASSERT_TRUE(mesh.Carve(hulls));
    mesh.Cleanup();
    ExpectWellFormed(mesh);
    EXPECT_NEAR(3.0f, TotalArea(mesh), 1e-4f);
    EXPECT_GT(mesh.PolyCount(), 1);
    for (int p = 0; p < mesh.PolyCount(); ++p)
    {
        EXPECT_EQ(7, mesh.GetTag(p));
        // piece is 1 on what a cut left over and 0 on polygons no hull has cut.
        EXPECT_EQ(1, mesh.GetPoly(p).piece);
        const Vector3f c = Centroid(mesh, p);
        EXPECT_FALSE(c.x > 0.5f && c.x < 1.5f && c.z > 0.5f && c.z < 1.5f) << "piece inside the hole";
    }
    // The ring around the hole stays one walkable piece.
    EXPECT_EQ(mesh.PolyCount(), Reachable(mesh));
}

TEST(DynamicMesh, HullsThatDoNotCutLeaveThePolygon)
{
    struct Case
    {
        const char* name;
        DynamicMesh::DetailHull hull;
    };
    std::vector<Case> cases;
    cases.push_back({"beside", SquareHull(3, 0, 4, 2, {0})});
    // This hull starts at x = 2, exactly where the polygon ends; sharing a boundary is not a cut.
    cases.push_back({"touching an edge", SquareHull(2, 0, 3, 2, {0})});
    cases.push_back({"other tags", SquareHull(0.5f, 0.5f, 1.5f, 1.5f, {1, 2})});
    cases.push_back({"no tags", SquareHull(0.5f, 0.5f, 1.5f, 1.5f, {})});
    for (Case& c : cases)
    {
        DynamicMesh mesh(kEpsilon, kEpsilon);
        const std::vector<Vector3f> square = Square(0, 0, 2, 2);
        ASSERT_TRUE(mesh.AddPolygon(square.data(), 4, 0, 0));
        dynamic_array<DynamicMesh::DetailHull> hulls;
        hulls.push_back(std::move(c.hull));
        EXPECT_FALSE(mesh.Carve(hulls)) << c.name;
        EXPECT_EQ(1, mesh.PolyCount()) << c.name;
        EXPECT_EQ(0, mesh.GetPoly(0).piece) << c.name;
    }
}

TEST(DynamicMesh, AHullOverTheWholePolygonRemovesIt)
{
    DynamicMesh mesh(kEpsilon, kEpsilon);
    const std::vector<Vector3f> a = Square(0, 0, 1, 1), b = Square(1, 0, 2, 1);
    ASSERT_TRUE(mesh.AddPolygon(a.data(), 4, 0, 0));
    ASSERT_TRUE(mesh.AddPolygon(b.data(), 4, 1, 0));
    dynamic_array<DynamicMesh::DetailHull> hulls;
    // The hull ends at x = 1, where b begins. It swallows a whole and only touches b, so b stays
    // uncut with piece 0 although its tag is listed.
    hulls.push_back(SquareHull(-1, -1, 1.0f, 2, {0, 1}));
    ASSERT_TRUE(mesh.Carve(hulls));
    mesh.Cleanup();
    ASSERT_EQ(1, mesh.PolyCount());
    EXPECT_EQ(1, mesh.GetTag(0));
    EXPECT_EQ(0, mesh.GetPoly(0).piece);
    EXPECT_EQ(4, mesh.VertCount()); // the removed polygon's own corners went with it
}

TEST(DynamicMesh, PiecesOnBothSidesOfACutEdgeStayNeighbours)
{
    // Two polygons sharing the edge x = 1; a hull across the middle of that edge cuts both.
    DynamicMesh mesh(kEpsilon, kEpsilon);
    const std::vector<Vector3f> a = Square(0, 0, 1, 3), b = Square(1, 0, 2, 3);
    ASSERT_TRUE(mesh.AddPolygon(a.data(), 4, 0, 0));
    ASSERT_TRUE(mesh.AddPolygon(b.data(), 4, 1, 0));
    dynamic_array<DynamicMesh::DetailHull> hulls;
    hulls.push_back(SquareHull(0.6f, 1.2f, 1.4f, 1.8f, {0, 1}));
    ASSERT_TRUE(mesh.Carve(hulls));
    mesh.Cleanup();
    ExpectWellFormed(mesh);
    // The hole measures 0.8 by 0.6, half of it in each polygon, which leaves 6 - 0.48 = 5.52.
    EXPECT_NEAR(6.0f - 0.8f * 0.6f, TotalArea(mesh), 1e-4f);
    EXPECT_EQ(mesh.PolyCount(), Reachable(mesh));
    // Pieces of polygon 0 and of polygon 1 are linked across x = 1 both above and below the hole.
    int crossings = 0;
    for (int p = 0; p < mesh.PolyCount(); ++p)
        for (int k = 0; k < mesh.GetPoly(p).vertCount; ++k)
        {
            const uint16_t n = mesh.GetPoly(p).neis[k];
            // Counting only from tag 0 to tag 1 takes each shared edge once; the link back is not
            // counted. One edge lies below z = 1.2 and one above z = 1.8.
            if (n != 0 && mesh.GetTag(p) == 0 && mesh.GetTag(n - 1) == 1)
                ++crossings;
        }
    EXPECT_EQ(2, crossings);
}

TEST(DynamicMesh, SecondHullCutsThePiecesOfTheFirst)
{
    DynamicMesh mesh(kEpsilon, kEpsilon);
    const std::vector<Vector3f> square = Square(0, 0, 4, 4);
    ASSERT_TRUE(mesh.AddPolygon(square.data(), 4, 3, 0));
    dynamic_array<DynamicMesh::DetailHull> hulls;
    hulls.push_back(SquareHull(0.5f, 0.5f, 1.5f, 1.5f, {3}));
    // Both hulls go into one Carve call and both must show: the holes do not overlap, so the area
    // left is 16 - 1 - 1 = 14.
    hulls.push_back(SquareHull(2.5f, 2.5f, 3.5f, 3.5f, {3}));
    ASSERT_TRUE(mesh.Carve(hulls));
    mesh.Cleanup();
    ExpectWellFormed(mesh);
    EXPECT_NEAR(14.0f, TotalArea(mesh), 1e-4f);
    for (int p = 0; p < mesh.PolyCount(); ++p)
    {
        const Vector3f c = Centroid(mesh, p);
        EXPECT_FALSE(c.x > 2.5f && c.x < 3.5f && c.z > 2.5f && c.z < 3.5f);
        EXPECT_FALSE(c.x > 0.5f && c.x < 1.5f && c.z > 0.5f && c.z < 1.5f);
    }
}

TEST(DynamicMesh, CleanupDropsDegenerateAndRepeatedPolygons)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> polygon;
        bool kept;
    } cases[] = {
        {"triangle", {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, true},
        {"wound the other way", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)}, false},
        // Doubled area 1e-8 over extent 100: (1e-8)^2 <= (0.01 * 0.01)^2 * 100.
        {"sliver", {Vector3f(0, 0, 0), Vector3f(5, 0, 1e-9f), Vector3f(10, 0, 0)}, false},
        {"collinear", {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2)}, false},
        {"two corners", {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, false},
    };
    for (const Case& c : cases)
    {
        DynamicMesh mesh(1e-6f, kEpsilon);
        std::vector<uint16_t> indices;
        for (const Vector3f& v : c.polygon)
            indices.push_back(uint16_t(mesh.AddVertex(v)));
        // Even two corners or a line are accepted here: the shape is judged in Cleanup, not when
        // the polygon is added.
        ASSERT_TRUE(mesh.AddPolygonFromIndices(indices.data(), 0, int(indices.size()))) << c.name;
        mesh.Cleanup();
        EXPECT_EQ(c.kept ? 1 : 0, mesh.PolyCount()) << c.name;
        EXPECT_EQ(c.kept ? int(c.polygon.size()) : 0, mesh.VertCount()) << c.name;
    }
}

TEST(DynamicMesh, CleanupMergesRepeatedCornersAndRenumbersVertices)
{
    DynamicMesh mesh(1e-6f, kEpsilon);
    mesh.AddVertex(Vector3f(9, 0, 9)); // never used
    const int a = mesh.AddVertex(Vector3f(0, 0, 0));
    const int b = mesh.AddVertex(Vector3f(0, 0, 1));
    const int c = mesh.AddVertex(Vector3f(1, 0, 0));
    // The corners are 1, 2, 2, 3, 1. Cleanup has to collapse the doubled b and the last corner,
    // which repeats the first across the wrap-around, leaving three.
    const uint16_t indices[5] = {uint16_t(a), uint16_t(b), uint16_t(b), uint16_t(c), uint16_t(a)};
    ASSERT_TRUE(mesh.AddPolygonFromIndices(indices, 0, 5));
    mesh.Cleanup();
    ASSERT_EQ(1, mesh.PolyCount());
    EXPECT_EQ(3, mesh.GetPoly(0).vertCount);
    ASSERT_EQ(3, mesh.VertCount());
    // Vertex 0 at (9, 0, 9) belongs to no polygon and is removed, so the others each move down by
    // one: 1, 2, 3 become 0, 1, 2.
    EXPECT_EQ(0, mesh.GetPoly(0).verts[0]);
    EXPECT_EQ(1, mesh.GetPoly(0).verts[1]);
    EXPECT_EQ(2, mesh.GetPoly(0).verts[2]);
    EXPECT_FLOAT_EQ(0.0f, mesh.GetVertex(0).x);
}
