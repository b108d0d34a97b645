// Carving whole tiles written by DataBuilder: what is left alone, what is refused, and the new
// tiles themselves (valid for the mesh, holes that paths go around, areas, heights, border codes
// and detail meshes).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/Carving/CarveTile.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"

namespace
{
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.25f;
constexpr float kEpsilon = 1.0f / 64.0f; // a cell size of 1

struct Carved
{
    // Starts at a value set by no call, and the data flag is kept apart from the code because new
    // data may come with no block at all, when nothing of the tile is left.
    int32_t code = -1;
    bool hasData = false;
    std::vector<uint8_t> data;
};

Carved Carve(const std::vector<uint8_t>& tile, std::vector<CarveShape> shapes)
{
    // CarveTile gets its shapes in this sorted order. The vector is taken by value, so sorting
    // leaves the caller's list as it was.
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    Carved result;
    uint8_t* data = nullptr;
    int32_t size = 0;
    // The surface sits at the origin without rotation, so obstacle coordinates in these tests can
    // be read directly as positions on the tile.
    result.code = CarveTile(data, size, tile.data(), int32_t(tile.size()), shapes.data(), int(shapes.size()),
                            Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), kAgentHeight, kAgentRadius, kEpsilon);
    // The pointer stays null when no block was made. Otherwise the block belongs to the caller, so
    // it is copied and then freed under the memory label kMemAI.
    if (data != nullptr)
    {
        result.hasData = true;
        result.data.assign(data, data + size);
        TEVRA_FREE(kMemAI, data);
    }
    return result;
}

// A typed view of a tile block.
struct TileView
{
    // The pointers lead into the given bytes, so the vector must outlive the view and must not be
    // resized meanwhile. Only the header is a copy.
    explicit TileView(const std::vector<uint8_t>& bytes)
    {
        std::memcpy(&header, bytes.data(), sizeof(header));
        NavMeshTileLayout layout{};
        // The offsets follow from the counts in the header, so the header has to be read first.
        ComputeNavMeshTileLayout(header, layout);
        const uint8_t* base = bytes.data();
        verts = reinterpret_cast<const Vector3f*>(base + layout.verts);
        polys = reinterpret_cast<const NavMeshPolygon*>(base + layout.polys);
        details = reinterpret_cast<const DetailMesh*>(base + layout.detailMeshes);
        detailVerts = reinterpret_cast<const Vector3f*>(base + layout.detailVerts);
        detailTris = reinterpret_cast<const uint16_t*>(base + layout.detailTris);
    }
    NavMeshTileHeader header;
    const Vector3f* verts;
    const NavMeshPolygon* polys;
    const DetailMesh* details;
    const Vector3f* detailVerts;
    const uint16_t* detailTris;
};

// The corner path between two points on the mesh; empty when there is none.
std::vector<Vector3f> CornerPath(const NavMesh& mesh, const Vector3f& from, const Vector3f& to)
{
    NavMeshQuery query;
    query.Init(&mesh, 2048);
    QueryFilter filter;
    // The narrow x/z extents make an end point count only if it lies on the mesh or within 0.1 of
    // it; otherwise the search could start from a polygon across a hole.
    const Vector3f extents(0.1f, 1.0f, 0.1f);
    PolygonRef start = 0, end = 0;
    query.FindNearestPoly(from, extents, filter, &start, nullptr);
    query.FindNearestPoly(to, extents, filter, &end, nullptr);
    if (start == 0 || end == 0)
        return {};
    NavMeshStatus status = query.BeginPathSearch(start, end, from, to, &filter);
    // The search runs in steps until it is no longer in progress, and only then is it finished and
    // its path read.
    while (NavMeshStatusInProgress(status))
        status = query.StepPathSearch(1 << 20, nullptr);
    int count = 0;
    query.FinishPathSearch(&count);
    // At least two entries even for a count of 0, so path.data() always points at real storage.
    std::vector<PolygonRef> path(size_t(std::max(count, 1)) + 1);
    int written = 0;
    query.GetPath(path.data(), &written, int(path.size()));
    // A search that cannot reach its goal may still give a path to somewhere nearer. Its last
    // polygon is then not the end polygon, and that counts as no path.
    if (written == 0 || path[size_t(written) - 1] != end)
        return {};
    std::vector<Vector3f> corners(64);
    int cornerCount = 0;
    query.FindPathCorners(from, to, path.data(), written, corners.data(), nullptr, nullptr, &cornerCount, 64);
    corners.resize(size_t(cornerCount));
    return corners;
}

// Does the segment pass through the open x/z rectangle?
bool Crosses(const Vector3f& a, const Vector3f& b, float x0, float z0, float x1, float z1)
{
    // Tests 201 points with both ends included, so a segment 6 long is sampled every 0.03. The
    // comparisons are strict: running along the rectangle's edge is not crossing it.
    for (int i = 0; i <= 200; ++i)
    {
        const Vector3f p = a + (b - a) * (float(i) / 200.0f);
        if (p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1)
            return true;
    }
    return false;
}
} // namespace

TEST(CarveTile, NothingToCutKeepsTheBakedTile)
{
    const std::vector<uint8_t> tile = WriteNavMeshGridTile(GridTile(0, 0, 8));
    // It stands in the middle of the tile and reaches the ground, so only its kind keeps it from
    // cutting.
    CarveShape capsule = CarveBox(Vector3f(4, 0.5f, 4), Vector3f(0.5f, 1, 0.5f));
    capsule.kind = 5; // neither box nor capsule
    struct Case
    {
        const char* name;
        std::vector<CarveShape> shapes;
    } cases[] = {
        {"no obstacles", {}},
        {"beside the tile", {CarveBox(Vector3f(12, 0.5f, 4), Vector3f(1, 0.5f, 1))}},
        // The hull reaches one agent height below the box: 5 - 0.5 - 2 is above the ground.
        {"a storey above", {CarveBox(Vector3f(4, 5, 4), Vector3f(1, 0.5f, 1))}},
        {"an unknown kind", {capsule}},
    };
    for (const Case& c : cases)
    {
        const Carved carved = Carve(tile, c.shapes);
        // Restore means that the baked tile stays in use, which is why no block comes with it.
        EXPECT_EQ(kCarveTileRestore, carved.code) << c.name;
        EXPECT_FALSE(carved.hasData) << c.name;
    }
}

TEST(CarveTile, RefusesTilesItCannotRead)
{
    const std::vector<uint8_t> good = WriteNavMeshGridTile(GridTile(0, 0, 8));
    std::vector<uint8_t> magic = good, version = good, truncated = good, swapped = WriteNavMeshGridTile(GridTile(0, 0, 8), true);
    // Flipping every bit of the first byte changes it whatever its value was.
    magic[0] ^= 0xFF;
    version[4] = 15;
    // The start of the block is intact, but the counts in its header now promise more data than
    // there is.
    truncated.resize(truncated.size() / 2);
    for (const std::vector<uint8_t>* tile : {&magic, &version, &truncated, &swapped})
    {
        // This box would cut a readable tile, so the expected code can only come from the damaged
        // data and not from having nothing to carve.
        const Carved carved = Carve(*tile, {CarveBox(Vector3f(4, 0.5f, 4), Vector3f(1, 0.5f, 1))});
        EXPECT_EQ(kCarveTileFailed, carved.code);
        EXPECT_FALSE(carved.hasData);
    }
}

TEST(CarveTile, ABoxOverTheWholeTileRemovesIt)
{
    // The box spans -1 to 9 in x and z, past the tile's 0 to 8 on each side.
    const Carved carved =
        Carve(WriteNavMeshGridTile(GridTile(0, 0, 8)), {CarveBox(Vector3f(4, 0.5f, 4), Vector3f(5, 0.5f, 5))});
    // Not a restore: new data without a block says that the tile has no ground left, whereas a
    // restore would bring the baked polygons back.
    EXPECT_EQ(kCarveTileNewData, carved.code);
    EXPECT_FALSE(carved.hasData);
}

TEST(CarveTile, ABoxCutsAHoleThatPathsGoAround)
{
    const std::vector<uint8_t> baked = WriteNavMeshGridTile(GridTile(0, 0, 8));
    // The box covers 3.5 to 4.5 in x and z; widened by the agent radius, the hole is 3.25 to 4.75.
    const Carved carved = Carve(baked, {CarveBox(Vector3f(4, 0.5f, 4), Vector3f(0.5f, 0.5f, 0.5f))});
    ASSERT_EQ(kCarveTileNewData, carved.code);
    ASSERT_TRUE(carved.hasData);
    EXPECT_EQ(kNavMeshSuccess, CheckNavMeshTileData(carved.data.data(), int32_t(carved.data.size())));

    // The header keeps everything but the counts.
    const TileView before(baked), after(carved.data);
    EXPECT_EQ(before.header.x, after.header.x);
    EXPECT_EQ(before.header.y, after.header.y);
    EXPECT_EQ(before.header.bvQuantFactor, after.header.bvQuantFactor);
    EXPECT_EQ(0, std::memcmp(before.header.bmin, after.header.bmin, sizeof(before.header.bmin)));
    // A carved tile has no bounding volume tree, so queries on it have to manage without one.
    EXPECT_EQ(0, after.header.bvNodeCount);
    // Polygons and detail meshes go in pairs under the same index, and new pieces get a detail
    // mesh too.
    EXPECT_EQ(after.header.polyCount, after.header.detailMeshCount);

    GridMesh grid(8);
    // The mask keeps only the success bit, so other bits in the status do not matter to the
    // comparison.
    ASSERT_EQ(kNavMeshSuccess, AddOwnedTile(grid.mesh, carved.data, grid.surface) & kNavMeshSuccess);
    // Nothing stands within the agent radius of the box.
    for (const Vector3f& probe : {Vector3f(4, 0, 4), Vector3f(3.6f, 0, 4), Vector3f(4, 0, 4.4f)})
        EXPECT_EQ(0u, grid.mesh.FindNearestPoly(-1, probe, Vector3f(0.05f, 1, 0.05f), nullptr));
    EXPECT_NE(0u, grid.PolygonAt(3.0f, 4.0f));
    // At z = 4.1 the straight line runs into the hole. The way round by z = 4.75 is shorter than
    // the one by 3.25.
    const std::vector<Vector3f> corners = CornerPath(grid.mesh, Vector3f(1, 0, 4.1f), Vector3f(7, 0, 4.1f));
    // A straight path has just its two ends as corners; a detour adds at least one between them.
    ASSERT_GE(corners.size(), 3u) << "the straight line is blocked";
    // Checked against the box itself and not the widened hole, which leaves 0.25 of room for
    // corners lying on the hole's edge.
    for (size_t i = 1; i < corners.size(); ++i)
        EXPECT_FALSE(Crosses(corners[i - 1], corners[i], 3.5f, 3.5f, 4.5f, 4.5f)) << i;
}

TEST(CarveTile, ACapsuleCutsARoundHoleAndATiltedOneALongerOne)
{
    const std::vector<uint8_t> baked = WriteNavMeshGridTile(GridTile(0, 0, 8));
    CarveShape upright = CarveBox(Vector3f(4, 1, 4), Vector3f(0.5f, 1, 0.5f));
    upright.kind = kCarveShapeCapsule;
    CarveShape lying = upright; // its axis along x: 2 long, 1 wide
    // A quarter turn about z: the capsule's long y axis now points along x, and the axes stay
    // perpendicular and right-handed.
    lying.xAxis = Vector3f(0, -1, 0);
    lying.yAxis = Vector3f(1, 0, 0);
    lying.center = Vector3f(4, 0.5f, 4);
    // CarveBox worked out the bounds for the upright pose, so the new ones are set by hand: half
    // length 1 along x, and 0.5 in y and z around the lowered centre.
    lying.boundsMin = Vector3f(3, 0, 3.5f);
    lying.boundsMax = Vector3f(5, 1, 4.5f);
    // The upright hole reaches 0.75 from the centre, to x = 4.75. The lying one reaches x = 5.25
    // at its tip, its half length of 1 plus the agent radius, but still only 0.75 across.
    struct Probe
    {
        float x, z;
        bool uprightWalkable, lyingWalkable;
    } probes[] = {
        {4, 4, false, false},
        {4.7f, 4, false, false},  // within radius 0.5 and agent radius 0.25
        {4, 4.7f, false, false},
        {4, 4.9f, true, true},    // beyond both, across the axis
        {5.1f, 4, true, false},   // along the lying capsule's axis
        {3.55f, 3.55f, false, false}, // 0.64 out diagonally
        {3.4f, 3.4f, true, false},    // 0.85 out; 0.61 from the lying one's end
    };
    const Carved round = Carve(baked, {upright}), longer = Carve(baked, {lying});
    ASSERT_TRUE(round.hasData);
    ASSERT_TRUE(longer.hasData);
    // Both results are versions of the same grid tile, so each goes into a mesh of its own.
    GridMesh a(8), b(8);
    ASSERT_TRUE(NavMeshStatusSucceed(AddOwnedTile(a.mesh, round.data, a.surface)));
    ASSERT_TRUE(NavMeshStatusSucceed(AddOwnedTile(b.mesh, longer.data, b.surface)));
    // On the mesh: the nearest point of the mesh is the point itself (pieces around a round hole
    // have boxes reaching into it).
    auto onMesh = [](const NavMesh& mesh, float x, float z) {
        Vector3f nearest;
        const Vector3f p(x, 0, z);
        // Finding a polygon is not enough, so the nearest point must also lie within 0.001 of the
        // probe. Height is left out of that distance.
        return mesh.FindNearestPoly(-1, p, Vector3f(0.1f, 1, 0.1f), &nearest) != 0 && SqrDistance2D(nearest, p) < 1e-6f;
    };
    for (const Probe& probe : probes)
    {
        EXPECT_EQ(probe.uprightWalkable, onMesh(a.mesh, probe.x, probe.z)) << probe.x << " " << probe.z;
        EXPECT_EQ(probe.lyingWalkable, onMesh(b.mesh, probe.x, probe.z)) << probe.x << " " << probe.z;
    }
}

TEST(CarveTile, CutPolygonsKeepTheirAreaAndUntouchedOnesTheirDetail)
{
    NavMeshGridTileDescription description = GridTile(0, 0, 8);
    description.areas.push_back({{4, 4}, 3});
    // The baked flags differ from both values expected below, 1 for area 0 and 8 for area 3, so
    // flags copied over from the baked tile would show.
    description.flags = 0x7;
    description.detailLift = 0.25f;
    const std::vector<uint8_t> baked = WriteNavMeshGridTile(description);
    // A small box inside cell (4, 4) only.
    const Carved carved = Carve(baked, {CarveBox(Vector3f(4.5f, 0.5f, 4.5f), Vector3f(0.15f, 0.5f, 0.15f))});
    ASSERT_EQ(kCarveTileNewData, carved.code);
    ASSERT_TRUE(carved.hasData);
    ASSERT_EQ(kNavMeshSuccess, CheckNavMeshTileData(carved.data.data(), int32_t(carved.data.size())));
    const TileView before(baked), after(carved.data);
    int pieces = 0;
    for (int32_t p = 0; p < after.header.polyCount; ++p)
    {
        const NavMeshPolygon& poly = after.polys[p];
        EXPECT_EQ(1u << poly.area, poly.flags) << "flags come from the area, not the baked flags";
        Vector3f centre(0, 0, 0);
        // Polygons are convex, so the average of the corners lies inside and tells which cell a
        // piece came from, even when its corners are on the cell's border.
        for (int k = 0; k < poly.vertCount; ++k)
            centre = centre + after.verts[poly.verts[k]];
        centre = centre / float(poly.vertCount);
        const bool inCell = centre.x > 4 && centre.x < 5 && centre.z > 4 && centre.z < 5;
        EXPECT_EQ(inCell ? 3 : 0, poly.area);
        pieces += inCell ? 1 : 0;
    }
    // What is left around a hole is not convex, so it takes at least two polygons.
    EXPECT_GE(pieces, 2);
    // The cut polygon gives way to its pieces and the others stay one each; with 4 pieces the
    // count would grow by 3.
    EXPECT_EQ(before.header.polyCount - 1 + pieces, after.header.polyCount);

    // The polygon of cell (0, 0) is untouched: its detail mesh is copied as it was.
    int32_t corner = -1;
    // Carving may move a polygon to another index, so the one of cell (0, 0) is looked up by its
    // first corner. In the baked tile it is polygon 0.
    for (int32_t p = 0; p < after.header.polyCount; ++p)
        if (after.verts[after.polys[p].verts[0]].x == 0.0f && after.verts[after.polys[p].verts[0]].z == 0.0f)
            corner = p;
    ASSERT_GE(corner, 0);
    const DetailMesh& a = before.details[0];
    const DetailMesh& b = after.details[corner];
    ASSERT_EQ(a.vertCount, b.vertCount);
    ASSERT_EQ(a.triCount, b.triCount);
    // The two tiles have different bases, so each side is offset by its own. A vertex is three
    // floats, 12 bytes; a triangle is four 16-bit values, 8 bytes.
    EXPECT_EQ(0, std::memcmp(before.detailVerts + a.vertBase, after.detailVerts + b.vertBase, 12u * a.vertCount));
    EXPECT_EQ(0, std::memcmp(before.detailTris + a.triBase * 4, after.detailTris + b.triBase * 4, 8u * a.triCount));
}

TEST(CarveTile, NewVerticesTakeTheGroundHeight)
{
    NavMeshGridTileDescription description = GridTile(0, 0, 8);
    description.baseHeight = 1.0f;
    // The ground is y = 1 + 0.1 x, so a correct height can be worked out from x alone: a hole
    // corner at x = 3.35 belongs at 1.335.
    description.slopeX = 0.1f;
    const Carved carved =
        Carve(WriteNavMeshGridTile(description), {CarveBox(Vector3f(4.3f, 1.5f, 4.6f), Vector3f(0.7f, 1.0f, 0.4f))});
    ASSERT_TRUE(carved.hasData);
    const TileView after(carved.data);
    // Covers baked and new vertices alike; one that kept a height from the obstacle's hull would
    // be off the slope.
    for (int32_t v = 0; v < after.header.vertCount; ++v)
        EXPECT_NEAR(1.0f + 0.1f * after.verts[v].x, after.verts[v].y, 1e-3f) << v;
    // New polygons' ground: clipped from the baked detail triangles or a fan over the corners.
    for (int32_t p = 0; p < after.header.polyCount; ++p)
    {
        const DetailMesh& detail = after.details[p];
        ASSERT_GE(detail.triCount, 1);
        // Triangle indices count the polygon's own corners first and its extra detail vertices
        // after them. With 4 corners and 1 detail vertex, index 4 is the detail vertex and 5 is
        // out of range.
        for (uint32_t t = 0; t < detail.triCount; ++t)
            for (int c = 0; c < 3; ++c)
                EXPECT_LT(after.detailTris[(detail.triBase + t) * 4 + c], after.polys[p].vertCount + detail.vertCount);
        // Only the extra vertices are stored here; the corners were checked with the tile's
        // vertices above.
        for (uint32_t v = 0; v < detail.vertCount; ++v)
        {
            const Vector3f& d = after.detailVerts[detail.vertBase + v];
            EXPECT_NEAR(1.0f + 0.1f * d.x, d.y, 1e-3f);
        }
    }
}

TEST(CarveTile, NewEdgesOnTheTileSidesLinkToTheNeighbour)
{
    // A box on the border x = 8 between tiles (0, 0) and (1, 0).
    const Carved carved =
        Carve(WriteNavMeshGridTile(GridTile(0, 0, 8)), {CarveBox(Vector3f(8, 0.5f, 4), Vector3f(0.5f, 0.5f, 0.5f))});
    ASSERT_TRUE(carved.hasData);
    const TileView after(carved.data);
    // The hole takes z from 3.25 to 4.75 out of the side x = 8, so at least two stretches of
    // border remain, one before it and one after it.
    int onSide = 0;
    for (int32_t p = 0; p < after.header.polyCount; ++p)
    {
        const NavMeshPolygon& poly = after.polys[p];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& a = after.verts[poly.verts[k]];
            const Vector3f& b = after.verts[poly.verts[(k + 1) % poly.vertCount]];
            // Both ends must lie on the border; an edge that only touches it with one end is an
            // inner edge or a side of the hole.
            if (std::fabs(a.x - 8) < 0.01f && std::fabs(b.x - 8) < 0.01f)
            {
                // Polygons run clockwise in x/z, so on the far x side their edges go towards
                // smaller z.
                EXPECT_LT(b.z, a.z);
                // The high bit marks an edge that leads to another tile, and the low bits tell the
                // side: 0 here, 6 for the side z = 0 below. Without this code the edge would not
                // be linked across the border.
                EXPECT_EQ(0x8000, poly.neis[k]) << a.z << " -> " << b.z;
                ++onSide;
            }
            if (std::fabs(a.z) < 0.01f && std::fabs(b.z) < 0.01f)
            {
                EXPECT_EQ(0x8006, poly.neis[k]);
            }
        }
    }
    EXPECT_GE(onSide, 2);

    GridMesh grid(8);
    ASSERT_TRUE(NavMeshStatusSucceed(AddOwnedTile(grid.mesh, carved.data, grid.surface)));
    grid.Add(GridTile(1, 0, 8));
    // The line z = 1 passes well clear of the hole and crosses x = 8, so a path exists only if the
    // border edges of the two tiles were linked.
    const std::vector<Vector3f> corners = CornerPath(grid.mesh, Vector3f(6, 0, 1), Vector3f(10, 0, 1));
    EXPECT_FALSE(corners.empty()) << "the carved tile still links to its neighbour";
}

TEST(CarveTile, TheResultDoesNotDependOnTheOrderOfObstacles)
{
    const std::vector<uint8_t> tile = WriteNavMeshGridTile(GridTile(0, 0, 8));
    // The two boxes overlap, and the second is turned by 0.3 radians about y, so the outcome
    // depends on which of them cuts first.
    const CarveShape a = CarveBox(Vector3f(2.2f, 0.5f, 2.7f), Vector3f(0.6f, 0.5f, 0.3f));
    CarveShape b = CarveBox(Vector3f(2.9f, 0.5f, 3.1f), Vector3f(0.4f, 0.5f, 0.9f));
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    b.xAxis = Vector3f(c, 0, -s);
    b.zAxis = Vector3f(s, 0, c);
    // The centres differ in x, 2.2 against 2.9, so sorting brings both lists into the same order
    // before the tile is carved.
    const Carved ab = Carve(tile, {a, b}), ba = Carve(tile, {b, a});
    ASSERT_TRUE(ab.hasData);
    // Compares whole blocks byte by byte, so a different order of vertices or polygons would fail
    // even if the ground covered were the same.
    EXPECT_EQ(ab.data, ba.data);
    EXPECT_EQ(kNavMeshSuccess, CheckNavMeshTileData(ab.data.data(), int32_t(ab.data.size())));
}
