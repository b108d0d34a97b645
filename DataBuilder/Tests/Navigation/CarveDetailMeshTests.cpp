// The detail mesh working copy of carving: copied from a tile, trees only over polygons with more
// than 6 triangles, box queries in batches of 32, and heights picked on the ground.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/NavMesh/CarveDetailMesh.h"

namespace
{
// One polygon whose detail mesh is a strip of `count` triangles along x, one unit wide, rising
// with x (y = x).
CarveDetailMesh Strip(int count)
{
    // The inclusive loop gives count / 2 + 2 columns of two vertices, enough for an odd count:
    // with 7 triangles k runs to 4, and the last triangle uses vertices 6, 7 and 8.
    CarveDetailMesh mesh;
    const int columns = count / 2 + 1;
    for (int k = 0; k <= columns; ++k)
    {
        mesh.vertices.push_back(Vector3f(float(k), float(k), 0.0f));
        mesh.vertices.push_back(Vector3f(float(k), float(k), 1.0f));
    }
    for (int t = 0; t < count; ++t)
    {
        // Two triangles share the unit square that starts at column k. For t = 5, k is 2 and the
        // triangle is {c, b, d} = {6, 5, 7}.
        const int k = t / 2;
        const uint16_t a = uint16_t(2 * k), b = uint16_t(2 * k + 1), c = uint16_t(2 * k + 2), d = uint16_t(2 * k + 3);
        const uint16_t tri[2][3] = {{a, b, c}, {c, b, d}};
        for (uint16_t index : tri[t % 2])
            mesh.triangles.push_back(index);
        // A triangle takes four values, three corners and one more, so triangle j starts at j * 4
        // in the bounds code below.
        mesh.triangles.push_back(0);
    }
    // The polygon owns the whole strip from offset 0. Its node count stays 0 unless a tree is
    // built, and a query then scans the triangles without one.
    DetailPoly poly{0, int32_t(mesh.vertices.size()), 0, count, 0, 0};
    if (count > 6)
    {
        std::vector<DetailBVItem> items;
        for (int j = 0; j < count; ++j)
        {
            // The box starts as the first corner and grows by the other two. The item also carries
            // j, which is how a leaf finds its way back to the triangle.
            Vector3f lo = mesh.vertices[mesh.triangles[size_t(j) * 4]], hi = lo;
            for (int corner = 1; corner < 3; ++corner)
            {
                const Vector3f& v = mesh.vertices[mesh.triangles[size_t(j) * 4 + size_t(corner)]];
                lo = Vector3f(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
                hi = Vector3f(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            }
            items.push_back(DetailBVItem{lo, hi, j});
        }
        BuildDetailBVTree(mesh.nodes, items.data(), 0, count);
        // The count can only be taken once the tree is built; the nodes begin at 0 because this is
        // the only polygon.
        poly.nodeCount = int32_t(mesh.nodes.size());
    }
    mesh.polys.push_back(poly);
    return mesh;
}

struct Recorder : QueryDetailBVTreeCallback
{
    void Process(const CarveDetailMesh&, const DetailPoly&, const int32_t* triangles, int count) override
    {
        // One entry per call, so the sizes show how the query split its results as well as how
        // many there were. The indices are copied during the call, and nothing here keeps the
        // pointer.
        batches.push_back(count);
        received.insert(received.end(), triangles, triangles + count);
    }
    std::vector<int> batches;
    std::vector<int32_t> received;
};
} // namespace

TEST(CarveDetailMesh, TreesAndQueries)
{
    struct Case
    {
        const char* name;
        int triangles;
        Vector3f boxMin, boxMax;
        // A tree with one triangle per leaf has 2n - 1 nodes: 13 for 7 triangles, 79 for 40.
        size_t nodes;
        // Batch sizes in the order of the calls; empty means that the callback was not called at
        // all.
        std::vector<int> batches;
    };
    // Without a tree the box is not looked at: the first case gets all 6 triangles from a box far
    // away. With one, only x and z count: the last box has y = 0 while the two triangles it finds,
    // in the square from x = 3 to 4, lie between y = 3 and 4.
    const Case cases[] = {
        {"6 triangles: scanned whole", 6, {100, 0, 100}, {101, 0, 101}, 0, {6}},
        {"7 triangles: a tree", 7, {-1, 0, -1}, {10, 0, 2}, 13, {7}},
        {"box missing the tree", 7, {100, 0, 100}, {101, 0, 101}, 13, {}},
        {"two triangles", 2, {-1, 0, -1}, {0.5f, 0, 2}, 0, {2}},
        {"40 triangles under the box", 40, {-1, 0, -1}, {100, 0, 2}, 79, {32, 8}},
        {"a few of 40", 40, {3.2f, 0, 0.2f}, {3.8f, 0, 0.8f}, 79, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CarveDetailMesh mesh = Strip(c.triangles);
        EXPECT_EQ(c.nodes, mesh.nodes.size());
        Recorder recorder;
        QueryDetailBVTree(mesh, mesh.polys[0], c.boxMin, c.boxMax, recorder);
        EXPECT_EQ(c.batches, recorder.batches);
        // Only the range is checked here, since the order in which a tree hands out its triangles
        // is not part of the expectation.
        for (int32_t t : recorder.received)
            EXPECT_TRUE(t >= 0 && t < c.triangles);
    }
}

TEST(CarveDetailMesh, ATreeOverTwoTrianglesHasThreeNodes)
{
    // Two boxes with a gap between x = 1 and x = 2. The builder itself has no lower limit on the
    // count; leaving small polygons without a tree is up to its caller.
    DetailBVItem items[2] = {{Vector3f(0, 0, 0), Vector3f(1, 0, 1), 0}, {Vector3f(2, 0, 0), Vector3f(3, 0, 1), 1}};
    dynamic_array<DetailBVNode> nodes(kMemTempAlloc);
    BuildDetailBVTree(nodes, items, 0, 2);
    ASSERT_EQ(3u, nodes.size());
    // A negative index marks an inner node. The leaves follow it and hold the triangle numbers of
    // their items, 0 and 1.
    EXPECT_EQ(-2, nodes[0].i);
    // The root's box encloses both items, so its far corner is that of the second one.
    EXPECT_EQ(Vector3f(3, 0, 1), nodes[0].max);
    EXPECT_EQ(0, nodes[1].i);
    EXPECT_EQ(1, nodes[2].i);
}

TEST(CarveDetailMesh, PickedHeights)
{
    // Eight triangles are enough for a tree, so these picks go through the box query. The ground
    // covers x from 0 to 4 and z from 0 to 1.
    const CarveDetailMesh mesh = Strip(8);
    struct Case
    {
        const char* name;
        Vector3f point;
        float height;
    };
    // The points' y of 9 is far above the ground, yet the first two still get the ground's height,
    // so y does not limit the search. It comes back only when no triangle is near enough, as for z
    // = 3, two units off the strip.
    const Case cases[] = {
        {"inside a triangle", {2.5f, 9.0f, 0.5f}, 2.5f},
        {"just off the strip: the nearest edge", {1.5f, 9.0f, 1.05f}, 1.5f},
        {"beyond the query box: its own y", {1.5f, 9.0f, 3.0f}, 9.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.height, PickDetailPolyHeight(mesh, mesh.polys[0], c.point), 1e-5f);
    }
}

TEST(CarveDetailMesh, CopiedFromATileInTileSpace)
{
    NavMeshGridTileDescription description;
    description.polygonsPerSide = 2;
    // The lift raises the middle of a polygon above its corners, so a height taken from the detail
    // mesh differs from one taken from the flat polygon.
    description.detailLift = 0.25f;
    description.baseHeight = 1.0f;
    GridMesh grid(2);
    const PolygonRef base = grid.Add(description);
    ASSERT_NE(0u, base);
    const NavMeshTile& tile = *grid.mesh.TileOfRef(base);
    // The centre is subtracted from the copied vertices, y included: the base height of 1 becomes
    // 0, and a raised centre at 1.25 becomes 0.25.
    const Vector3f centre(1.0f, 1.0f, 1.0f);
    CarveDetailMesh mesh;
    BuildCarveDetailMesh(mesh, tile, centre);
    ASSERT_EQ(size_t(tile.header->polyCount), mesh.polys.size());
    EXPECT_EQ(size_t(tile.header->detailTriCount) * 4, mesh.triangles.size());
    for (const DetailPoly& poly : mesh.polys)
    {
        // A square with a raised middle vertex is a fan of four triangles, one per side.
        EXPECT_EQ(4, poly.triCount);
        EXPECT_EQ(0, poly.nodeCount) << "four triangles need no tree";
    }
    // Polygon 0 covers x, z in [0, 1]: its raised centre, in tile space.
    EXPECT_NEAR(0.25f, PickDetailPolyHeight(mesh, mesh.polys[0], Vector3f(-0.5f, 5.0f, -0.5f)), 1e-5f);
    // The same polygon's corner (0, 0) is (-1, -1) in tile space and is not raised, so it stays at
    // the base height.
    EXPECT_NEAR(0.0f, PickDetailPolyHeight(mesh, mesh.polys[0], Vector3f(-1.0f, 5.0f, -1.0f)), 1e-5f);
}
