// Tiles written by DataBuilder, loaded by the navigation mesh: checks of the data, byte order,
// references and salts, and the links across tile borders.
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Writes small tiles into byte vectors, damages, cuts or byte-swaps them, and checks how the
// navigation mesh loads, links and removes them. HeaderOf, LayoutOf and Section give typed access
// to the raw bytes: the header's counts determine the section offsets, and an offset leads to the
// entries. A change to a count therefore moves what later lookups find. Tests that load through
// AddOwnedTile give the mesh its own copy, so their vectors can be changed or dropped afterwards.
// References carry a salt that changes when a tile slot is reused, which is why tests look
// polygons up again after a tile returns.
NavMeshTileHeader& HeaderOf(std::vector<uint8_t>& data)
{
    return *reinterpret_cast<NavMeshTileHeader*>(data.data());
}

// Works the offsets out again from the header on each call, so they follow the counts as they
// stand at that moment. Take an offset before changing a count if the old position is needed.
NavMeshTileLayout LayoutOf(std::vector<uint8_t>& data)
{
    NavMeshTileLayout layout{};
    ComputeNavMeshTileLayout(HeaderOf(data), layout);
    return layout;
}

// Views the bytes at an offset as entries of type T, without a bounds check. The pointer refers
// into the vector and is invalid once the vector is resized.
template <typename T>
T* Section(std::vector<uint8_t>& data, int64_t offset)
{
    return reinterpret_cast<T*>(data.data() + offset);
}

// A 3x3 tile with a hole, detail vertices and a BV tree: every section has entries.
std::vector<uint8_t> SampleTile()
{
    NavMeshGridTileDescription description = GridTile(0, 0, 3);
    // The hole is the middle cell, which leaves 3 * 3 - 1 = 8 polygons, numbered 0 to 7.
    description.holes.push_back({1, 1});
    description.detailLift = 0.25f;
    return WriteNavMeshGridTile(description);
}

// Polygons across edge `edge` of polygon `ref`.
std::vector<PolygonRef> NeighboursOnEdge(const NavMesh& mesh, PolygonRef ref, int edge)
{
    // GetPolyGeometry fills four neighbour slots for each edge and leaves 0 in those without a
    // neighbour. Edge 2, for example, has slots 8 to 11.
    PolygonRef neighbours[kNavMeshMaxVertsPerPoly * 4];
    const int count = mesh.GetPolyGeometry(ref, nullptr, neighbours, 4);
    std::vector<PolygonRef> out;
    // An edge number past the polygon's edge count gives an empty list instead of reading slots
    // that belong to no edge.
    if (edge < count)
        for (int k = 0; k < 4; ++k)
            if (neighbours[edge * 4 + k] != 0)
                out.push_back(neighbours[edge * 4 + k]);
    return out;
}

// Edge index of the +x side in the polygons of a written grid tile. The facing edge of the
// neighbour on that side has index 0.
constexpr int kEdgePlusX = 2;
} // namespace

TEST(NavMeshTile, WrittenTileIsAcceptedAndItsPolygonsResolve)
{
    // The grid has to use the same 3 polygons per side as the sample tile.
    GridMesh grid(3);
    std::vector<uint8_t> data = SampleTile();
    PolygonRef base = 0;
    // The reference returned for a tile has 0 in its polygon bits, so OR-ing in an index from 0 to
    // 7 names one of its polygons.
    ASSERT_EQ(AddOwnedTile(grid.mesh, data, grid.surface, &base), kNavMeshSuccess);
    ASSERT_NE(base, 0u);
    for (uint32_t p = 0; p < 8; ++p)
        EXPECT_TRUE(grid.mesh.IsPolyRefAlive(base | p)) << p;
    // Index 8 is the first one past the last polygon. The salt and the tile are right, so the
    // index itself must be checked.
    EXPECT_FALSE(grid.mesh.IsPolyRefAlive(base | 8u));
    // Inner neighbours are linked both ways: cell (0, 0) and cell (1, 0) share the +x edge.
    const PolygonRef first = grid.PolygonAt(0.5f, 0.5f);
    const PolygonRef second = grid.PolygonAt(1.5f, 0.5f);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(NeighboursOnEdge(grid.mesh, first, kEdgePlusX), std::vector<PolygonRef>{second});
    // The hole has no polygon.
    EXPECT_EQ(grid.PolygonAt(1.5f, 1.5f), 0u);
}

TEST(NavMeshTile, CorruptedTilesAreRefusedWithALogEntry)
{
    struct Corruption
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> mutate;
        NavMeshStatus expected;
    };
    const NavMeshStatus kBad = kNavMeshFailure | kNavMeshInvalidParam;
    auto poly0 = [](std::vector<uint8_t>& d) -> NavMeshPolygon& { return *Section<NavMeshPolygon>(d, LayoutOf(d).polys); };
    auto detail0 = [](std::vector<uint8_t>& d) -> DetailMesh& { return *Section<DetailMesh>(d, LayoutOf(d).detailMeshes); };
    auto node = [](std::vector<uint8_t>& d, int i) -> NavMeshBVNode& { return Section<NavMeshBVNode>(d, LayoutOf(d).bvTree)[i]; };
    // A node with i at or above 0 is a leaf and holds a polygon index; a negative i is an escape
    // offset. The loop has no end condition and relies on the sample tile having a leaf.
    auto firstLeaf = [node](std::vector<uint8_t>& d) -> NavMeshBVNode& {
        for (int i = 0;; ++i)
            if (node(d, i).i >= 0)
                return node(d, i);
    };
    // The expected status separates the stages of checking: a size that does not match the
    // header's counts gives the bare failure, while bad content in a tile of the right size gives
    // kBad. The overflow rows work only while a counted polygon, detail triangle and BV node take
    // 32, 8 and 16 bytes, as in 2^28 * 16 = 2^32; a change of those sizes needs new shifts. The
    // detail base of 0xFFFFFFFF and the escape of INT_MIN target arithmetic too: adding 1 to the
    // first wraps to 0, and the second has no positive counterpart in an int.
    const Corruption table[] = {
        {"wrong magic", [](auto& d) { HeaderOf(d).magic = 0x12345678; }, kNavMeshFailure | kNavMeshWrongMagic},
        {"version 15", [](auto& d) { HeaderOf(d).version = 15; }, kNavMeshFailure | kNavMeshWrongVersion},
        {"one byte longer", [](auto& d) { d.push_back(0); }, kNavMeshFailure},
        {"negative polygon count", [](auto& d) { HeaderOf(d).polyCount = -1; }, kNavMeshFailure},
        // Each of these adds exactly 2^32 bytes to the sections: 32-bit sums would match.
        {"polygon count overflowing 32 bits", [](auto& d) { HeaderOf(d).polyCount += 1 << 27; }, kNavMeshFailure},
        {"detail triangles overflowing 32 bits", [](auto& d) { HeaderOf(d).detailTriCount += 1 << 29; }, kNavMeshFailure},
        {"BV nodes overflowing 32 bits", [](auto& d) { HeaderOf(d).bvNodeCount += 1 << 28; }, kNavMeshFailure},
        {"vertex index out of range", [poly0](auto& d) { poly0(d).verts[1] = uint16_t(HeaderOf(d).vertCount); }, kBad},
        {"seven vertices", [poly0](auto& d) { poly0(d).vertCount = 7; }, kBad},
        {"two vertices", [poly0](auto& d) { poly0(d).vertCount = 2; }, kBad},
        {"neighbour past the polygons", [poly0](auto& d) { poly0(d).neis[1] = uint16_t(HeaderOf(d).polyCount + 1); }, kBad},
        {"border side 8", [poly0](auto& d) { poly0(d).neis[0] = 0x8008; }, kBad},
        {"border code with high bits", [poly0](auto& d) { poly0(d).neis[0] = 0x8102; }, kBad},
        {"area 32", [poly0](auto& d) { poly0(d).area = 32; }, kBad},
        {"area 255", [poly0](auto& d) { poly0(d).area = 255; }, kBad},
        {"detail vertices past their array", [detail0](auto& d) { detail0(d).vertBase = uint32_t(HeaderOf(d).detailVertCount); }, kBad},
        {"detail triangles past their array", [detail0](auto& d) { detail0(d).triBase = uint32_t(HeaderOf(d).detailTriCount - 1); }, kBad},
        {"detail base near 2^32", [detail0](auto& d) { detail0(d).vertBase = 0xFFFFFFFFu; }, kBad},
        {"detail triangle vertex past the polygon's",
         [](auto& d) { Section<uint16_t>(d, LayoutOf(d).detailTris)[0] = 5; }, kBad},
        {"BV leaf past the polygons", [firstLeaf](auto& d) { firstLeaf(d).i = HeaderOf(d).polyCount; }, kBad},
        {"BV escape past the tree", [node](auto& d) { node(d, 0).i = -(HeaderOf(d).bvNodeCount + 1); }, kBad},
        {"BV escape of INT_MIN", [node](auto& d) { node(d, 0).i = INT_MIN; }, kBad},
        {"non-finite vertex", [](auto& d) { Section<Vector3f>(d, LayoutOf(d).verts)[2].y = NAN; }, kBad},
        {"non-finite detail vertex", [](auto& d) { Section<Vector3f>(d, LayoutOf(d).detailVerts)[0].x = INFINITY; }, kBad},
        {"inverted bounds", [](auto& d) { HeaderOf(d).bmin[0] = HeaderOf(d).bmax[0] + 1.0f; }, kBad},
        // Finite but so far out that squared distances overflow: no query would find the polygon.
        {"vertex at 1e30", [](auto& d) { Section<Vector3f>(d, LayoutOf(d).verts)[2].y = 1e30f; }, kBad},
        {"detail vertex at -3e38", [](auto& d) { Section<Vector3f>(d, LayoutOf(d).detailVerts)[0].z = -3e38f; }, kBad},
        {"bounds beyond 1e9",
         [](auto& d) {
             HeaderOf(d).bmin[1] = -2e9f;
             HeaderOf(d).bvNodeCount = 0; // no tree to check the quantisation of
             // The new length comes from LayoutOf after the node count was cleared, so the order
             // of these lines matters. With the old length the tile would be refused for its size,
             // with the bare failure, and the bounds check would not be reached.
             d.resize(size_t(LayoutOf(d).end));
         },
         kBad},
        {"quantisation past 16 bits", [](auto& d) { HeaderOf(d).bvQuantFactor = 1e9f; }, kBad},
        {"tile coordinate at INT_MAX", [](auto& d) { HeaderOf(d).x = INT_MAX; }, kBad},
    };
    for (const Corruption& corruption : table)
    {
        SCOPED_TRACE(corruption.name);
        // Each case damages a fresh tile and uses a new mesh, so a capacity of 0 at the end speaks
        // for this case alone.
        std::vector<uint8_t> data = SampleTile();
        corruption.mutate(data);
        GridMesh grid(3);
        // The capture has to exist before the tile is added, because the refusal is logged during
        // that call.
        LogCapture capture;
        EXPECT_EQ(AddOwnedTile(grid.mesh, data, grid.surface), corruption.expected);
        EXPECT_TRUE(capture.Contains("Navigation tile")) << capture.Text();
        EXPECT_EQ(grid.mesh.GetTileCapacity(), 0) << "no slot may be taken";
    }
}

TEST(NavMeshTile, TruncationAtEveryOffsetIsRefusedInBothByteOrders)
{
    const std::vector<uint8_t> native = SampleTile();
    const std::vector<uint8_t> foreign = WriteNavMeshGridTile(
        [] {
            // Must describe the same tile as SampleTile, which writes native byte order only. The
            // loop below cuts both versions at the same offsets and relies on their sizes being
            // equal.
            NavMeshGridTileDescription description = GridTile(0, 0, 3);
            description.holes.push_back({1, 1});
            description.detailLift = 0.25f;
            return description;
        }(),
        true);
    ASSERT_EQ(native.size(), foreign.size());
    NavMesh mesh;
    for (size_t size = 0; size < native.size(); ++size)
    {
        SCOPED_TRACE(size);
        // Exactly `size` bytes on the heap, so that any read or write past them is caught.
        std::vector<uint8_t> cut(native.begin(), native.begin() + std::ptrdiff_t(size));
        LogCapture capture;
        // The flags are 0, so the mesh does not take ownership and the vector frees its own bytes.
        // Size 0 is passed with an explicit null, since data() of an empty vector may or may not
        // be null.
        EXPECT_TRUE(NavMeshStatusFailed(mesh.AddTile(size == 0 ? nullptr : cut.data(), int32_t(size), 0, 1, nullptr)));
        EXPECT_FALSE(capture.Text().empty());

        std::vector<uint8_t> cutForeign(foreign.begin(), foreign.begin() + std::ptrdiff_t(size));
        // Copied before either conversion, because the header's bytes change as soon as the header
        // is complete, even though the body is then refused.
        const std::vector<uint8_t> before = cutForeign;
        const bool header = NavMeshHeaderSwapEndian(cutForeign.data(), int32_t(size));
        EXPECT_EQ(header, size >= sizeof(NavMeshTileHeader));
        // Refused at each length: below the header size there are no counts to read, and above it
        // the converted header describes more bytes than are present.
        EXPECT_FALSE(NavMeshDataSwapEndian(cutForeign.data(), int32_t(size)));
        if (header)
        {
            EXPECT_TRUE(std::equal(cutForeign.begin() + 72, cutForeign.end(), before.begin() + 72))
                << "the body of a truncated tile is left alone";
        }
    }
    // The same mesh has seen all the truncated tiles by now, and none of them took a slot.
    EXPECT_EQ(mesh.GetTileCapacity(), 0);
}

TEST(NavMeshTile, ByteSwappedTileRoundTrips)
{
    // A negative tile coordinate, a slope and a detail lift put varied values into the bytes, so
    // that a field left unconverted is more likely to show up in the comparison.
    NavMeshGridTileDescription description = GridTile(2, -1, 3);
    description.slopeX = 0.25f;
    description.detailLift = 0.1f;
    description.holes.push_back({0, 2});
    const std::vector<uint8_t> native = WriteNavMeshGridTile(description);
    std::vector<uint8_t> foreign = WriteNavMeshGridTile(description, true);
    // Makes sure the two versions really differ; otherwise the round trip below would prove
    // nothing.
    ASSERT_NE(foreign, native);

    GridMesh grid(3);
    {
        LogCapture capture;
        EXPECT_EQ(AddOwnedTile(grid.mesh, foreign, grid.surface), kNavMeshFailure | kNavMeshWrongMagic);
    }
    // The body needs a native header: converting it first is refused and changes nothing.
    const std::vector<uint8_t> untouched = foreign;
    EXPECT_FALSE(NavMeshDataSwapEndian(foreign.data(), int32_t(foreign.size())));
    EXPECT_EQ(foreign, untouched);

    // The header goes first because the body conversion finds its sections through the header's
    // counts, which must be native by then.
    ASSERT_TRUE(NavMeshHeaderSwapEndian(foreign.data(), int32_t(foreign.size())));
    ASSERT_TRUE(NavMeshDataSwapEndian(foreign.data(), int32_t(foreign.size())));
    EXPECT_EQ(foreign, native);
    EXPECT_EQ(AddOwnedTile(grid.mesh, foreign, grid.surface), kNavMeshSuccess);

    // And back: the conversions run both ways.
    std::vector<uint8_t> again = native;
    // In this direction the body goes first, while the header can still be read. Swapping the
    // header before it would lead to the refusal tested above.
    ASSERT_TRUE(NavMeshDataSwapEndian(again.data(), int32_t(again.size())));
    ASSERT_TRUE(NavMeshHeaderSwapEndian(again.data(), int32_t(again.size())));
    EXPECT_EQ(again, WriteNavMeshGridTile(description, true));
}

TEST(NavMeshTile, StaleReferencesFailAndSaltsNeverReachZero)
{
    GridMesh grid(2);
    const std::vector<uint8_t> data = WriteNavMeshGridTile(GridTile(0, 0, 2));
    PolygonRef first = 0;
    ASSERT_EQ(AddOwnedTile(grid.mesh, data, grid.surface, &first), kNavMeshSuccess);
    ASSERT_TRUE(grid.mesh.IsPolyRefAlive(first | 1u));
    ASSERT_EQ(grid.mesh.RemoveTile(first, grid.surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_FALSE(grid.mesh.IsPolyRefAlive(first | 1u));
    // A reference to a removed tile cannot remove anything again, so a second removal does not
    // touch whatever may use the slot later.
    EXPECT_EQ(grid.mesh.RemoveTile(first, grid.surface, nullptr, nullptr), kNavMeshFailure | kNavMeshInvalidParam);

    PolygonRef second = 0;
    ASSERT_EQ(AddOwnedTile(grid.mesh, data, grid.surface, &second), kNavMeshSuccess);
    EXPECT_EQ(PolygonRefs::TileIndex(second), PolygonRefs::TileIndex(first)) << "the slot is reused";
    EXPECT_NE(second, first);
    EXPECT_FALSE(grid.mesh.IsPolyRefAlive(first | 1u)) << "an old salt stays stale in the reused slot";
    EXPECT_TRUE(grid.mesh.IsPolyRefAlive(second | 1u));
    const NavMeshTile* tile = nullptr;
    // A stale reference gives the invalid-parameter bit and leaves the output pointer null,
    // whereas reference 0 below gives the bare failure.
    EXPECT_EQ(grid.mesh.ResolvePolyRef(first | 1u, &tile, nullptr), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(tile, nullptr);
    EXPECT_EQ(grid.mesh.ResolvePolyRef(0, nullptr, nullptr), kNavMeshFailure);

    // Salts wrap from 65535 to 1.
    PolygonRef current = second;
    // Zero is skipped, so the salts form a cycle of 65535 values. The second tile has salt 2:
    // after 65533 rounds the salt is 65535, and round 65534 takes it to 1 instead of 0.
    for (int i = 0; i < 65534; ++i)
    {
        ASSERT_EQ(grid.mesh.RemoveTile(current, grid.surface, nullptr, nullptr), kNavMeshSuccess);
        ASSERT_EQ(AddOwnedTile(grid.mesh, data, grid.surface, &current), kNavMeshSuccess);
        ASSERT_NE(PolygonRefs::Salt(current), 0u);
    }
    EXPECT_EQ(PolygonRefs::Salt(current), 1u);
    EXPECT_TRUE(grid.mesh.IsPolyRefAlive(current));
}

TEST(NavMeshTile, RemovingATileHandsBackDataItDoesNotOwn)
{
    GridMesh grid(2);
    std::vector<uint8_t> data = WriteNavMeshGridTile(GridTile(0, 0, 2));
    PolygonRef ref = 0;
    // Calls AddTile directly, since AddOwnedTile would pass a copy together with kTileFreeData.
    // Without that flag the caller keeps ownership, and the vector must stay unchanged in place
    // while the tile is loaded.
    ASSERT_EQ(grid.mesh.AddTile(data.data(), int32_t(data.size()), 0, grid.surface, &ref), kNavMeshSuccess);
    uint8_t* back = nullptr;
    int32_t size = 0;
    ASSERT_EQ(grid.mesh.RemoveTile(ref, grid.surface, &back, &size), kNavMeshSuccess);
    EXPECT_EQ(back, data.data());
    EXPECT_EQ(size, int32_t(data.size()));
}

TEST(NavMeshTile, TilesLinkAcrossTheirBordersOnlyWhenTheyMeet)
{
    struct Case
    {
        const char* name;
        // Applied to both descriptions, so a case that should move just the right tile tests for
        // tileX == 1.
        std::function<void(NavMeshGridTileDescription&)> change;
        bool otherSurface;
        bool linked;
    };
    const Case cases[] = {
        {"flat neighbours", [](auto&) {}, false, true},
        {"one continuous slope", [](auto& d) { d.slopeX = 0.3f; d.slopeZ = -0.2f; }, false, true},
        {"neighbour 0.02 off the border plane", [](auto& d) { if (d.tileX == 1) d.offset = Vector3f(0.02f, 0, 0); }, false, false},
        {"neighbour two cells higher", [](auto& d) { if (d.tileX == 1) d.baseHeight = 2.0f; }, false, false},
        {"neighbour on another surface", [](auto&) {}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GridMesh grid(4);
        NavMeshGridTileDescription left = GridTile(0, 0), right = GridTile(1, 0);
        c.change(left);
        c.change(right);
        grid.Add(left);
        if (c.otherSurface)
        {
            // The other surface has the same grid, position and rotation, so the tiles still touch
            // in space and the surface is the sole reason for not linking.
            const int32_t other = grid.mesh.AddSurface(0, NavMeshGridSettings(1.0f, 4), Vector3f(0, 0, 0), Quaternionf{0, 0, 0, 1});
            ASSERT_EQ(AddOwnedTile(grid.mesh, WriteNavMeshGridTile(right), other), kNavMeshSuccess);
        }
        else
            grid.Add(right);
        // Heights at the centres of the two cells that face each other across x = 4. For the
        // continuous slope they are 0.3 * 3.5 - 0.2 * 1.5 = 0.75 and 0.3 * 4.5 - 0.2 * 1.5 = 1.05.
        // No case raises the left tile, so its base height is left out.
        const float heightLeft = left.slopeX * 3.5f + left.slopeZ * 1.5f;
        const float heightRight = right.baseHeight + right.slopeX * 4.5f + right.slopeZ * 1.5f;
        // A surface of -1 does not restrict the search to one surface, which the case with two
        // surfaces depends on. The reach of 0.1 in x and z keeps the search within the intended
        // cell.
        const PolygonRef a = grid.mesh.FindNearestPoly(-1, Vector3f(3.5f, heightLeft, 1.5f), Vector3f(0.1f, 0.5f, 0.1f), nullptr);
        const PolygonRef b = grid.mesh.FindNearestPoly(-1, Vector3f(4.5f + right.offset.x, heightRight, 1.5f), Vector3f(0.1f, 0.5f, 0.1f), nullptr);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        ASSERT_FALSE(PolygonRefs::SameTile(a, b));
        const std::vector<PolygonRef> across = NeighboursOnEdge(grid.mesh, a, kEdgePlusX);
        if (c.linked)
        {
            EXPECT_EQ(across, std::vector<PolygonRef>{b});
            // The polygon also has links to neighbours in its own tile, so the list is walked
            // until the link to b turns up.
            const PolygonLink* link = grid.mesh.GetFirstLink(a);
            while (link != nullptr && link->ref != b)
                link = grid.mesh.GetLink(link->next);
            ASSERT_NE(link, nullptr);
            // Side 0 is the +x border, and 0 to 255 spans the whole edge, as the two cells face
            // each other along their full length.
            EXPECT_EQ(link->side, 0);
            EXPECT_EQ(link->bmin, 0);
            EXPECT_EQ(link->bmax, 255);
        }
        else
            EXPECT_TRUE(across.empty());
    }
}

TEST(NavMeshTile, RemovingATileUnlinksItsNeighbours)
{
    GridMesh grid(4);
    grid.Add(GridTile(0, 0));
    const PolygonRef right = grid.Add(GridTile(1, 0));
    // This reference stays valid throughout, because its own tile is not removed.
    const PolygonRef a = grid.PolygonAt(3.5f, 2.5f);
    ASSERT_EQ(NeighboursOnEdge(grid.mesh, a, kEdgePlusX).size(), 1u);
    ASSERT_EQ(grid.mesh.RemoveTile(right, grid.surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_TRUE(NeighboursOnEdge(grid.mesh, a, kEdgePlusX).empty());
    // A tile arriving again links again, from either side.
    grid.Add(GridTile(1, 0));
    // Looked up only after the tile has returned, since the old references into it are stale even
    // though it holds the same polygons.
    const PolygonRef b = grid.PolygonAt(4.5f, 2.5f);
    EXPECT_EQ(NeighboursOnEdge(grid.mesh, a, kEdgePlusX), std::vector<PolygonRef>{b});
    EXPECT_EQ(NeighboursOnEdge(grid.mesh, b, 0), std::vector<PolygonRef>{a});
}

TEST(NavMeshTile, SurfaceAtTheOriginWithNegatedIdentityCountsAsUntransformed)
{
    NavMesh mesh;
    // A quaternion and its negation describe the same rotation, so (0, 0, 0, -1) is the identity
    // as well. Comparing w with 1 alone would treat this surface as transformed.
    const int32_t surface = mesh.AddSurface(0, NavMeshGridSettings(1.0f, 4), Vector3f(0, 0, 0), Quaternionf{0, 0, 0, -1});
    PolygonRef ref = 0;
    ASSERT_EQ(AddOwnedTile(mesh, WriteNavMeshGridTile(GridTile(0, 0)), surface, &ref), kNavMeshSuccess);
    EXPECT_EQ(mesh.TileOfRef(ref)->transformed, 0u);

    const int32_t moved = mesh.AddSurface(0, NavMeshGridSettings(1.0f, 4), Vector3f(100, 0, 0), Quaternionf{0, 0, 0, 1});
    ASSERT_EQ(AddOwnedTile(mesh, WriteNavMeshGridTile(GridTile(0, 0)), moved, &ref), kNavMeshSuccess);
    EXPECT_EQ(mesh.TileOfRef(ref)->transformed, 1u);
    Vector3f nearest;
    // The point is 101.5 - 100 = 1.5 along x in the tile's own space and 0.3 above it, within the
    // vertical reach of 1. The nearest point comes back in world space, so x is still 101.5 and y
    // drops to the surface at 0.
    const PolygonRef found = mesh.FindNearestPoly(-1, Vector3f(101.5f, 0.3f, 1.5f), Vector3f(0.2f, 1, 0.2f), &nearest);
    EXPECT_TRUE(PolygonRefs::SameTile(found, ref));
    EXPECT_FLOAT_EQ(nearest.x, 101.5f);
    EXPECT_FLOAT_EQ(nearest.y, 0.0f);
}
