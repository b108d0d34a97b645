// Arbitrary bytes as navigation tile data, added to a mesh beside a well-formed neighbour tile,
// then searched: whatever the loader accepts must be safe to link, query and remove. The first
// byte picks the mode: bit 0 converts the bytes from the other byte order first (header, then
// body), bit 1 adds the bytes as tile (1, 0) instead of leaving their own coordinates. The rest
// is the tile. Nothing may crash, hang, or read or write past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Fuzz/FuzzSetup.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

// Feeds one input as a navigation tile into a fresh mesh and runs path, ray, movement, wall and
// height queries over it. The target copies the bytes, optionally converts and repositions them,
// adds a neighbour tile and an off-mesh link, then adds the input tile. Only a tile the mesh
// accepts goes on to the search and is then removed. Query results are not compared with anything:
// the run passes if the calls return without a fault. Start-up can write seeds in the same layout,
// mode byte first.
extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    // Seeds: a tile with a hole and detail vertices in each byte order, as tile (1, 0).
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        for (int otherByteOrder = 0; otherByteOrder < 2; ++otherByteOrder)
        {
            // A new description on each pass, so the hole is pushed into an empty list both times.
            NavMeshGridTileDescription description;
            description.polygonsPerSide = 3;
            description.holes.push_back({1, 1});
            description.detailLift = 0.25f;
            std::vector<uint8_t> seed = WriteNavMeshGridTile(description, otherByteOrder != 0);
            // The target takes its mode from byte 0, so the seed needs one in front of the tile: 2
            // for tile0, 3 for tile1, whose bit 0 asks for the conversion.
            seed.insert(seed.begin(), uint8_t(2 | otherByteOrder));
            const std::string path = std::string(folder) + "/tile" + std::to_string(otherByteOrder);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        }
    return 0;
}

namespace
{
// Returns a 16-byte aligned kMemAI block. It goes to the mesh with kTileFreeData, or is freed by
// the target under the same label when AddTile fails. An empty input still gets a one-byte block,
// and memcpy is skipped.
uint8_t* Copy(const uint8_t* bytes, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, size == 0 ? 1 : size, 16));
    if (size > 0)
        std::memcpy(copy, bytes, size);
    return copy;
}

// Stops early when the query can't start, the tile has no header or either end finds no polygon.
// The caller removes the tile in every case.
void Search(NavMesh& mesh, PolygonRef tileBase)
{
    NavMeshQuery query;
    if (NavMeshStatusFailed(query.Init(&mesh, 256)))
        return;
    const NavMeshTile* tile = mesh.TileOfRef(tileBase);
    if (tile == nullptr || tile->header == nullptr)
        return;
    const NavMeshTileHeader& header = *tile->header;
    const Vector3f lo(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f hi(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f centre = (lo + hi) * 0.5f;
    // The extra unit per axis keeps a flat tile searchable: bounds (0, 0, 0) to (4, 0, 4) give
    // extents (3, 1, 3). The box is laid round lo, not round the centre.
    const Vector3f extents = (hi - lo) * 0.5f + Vector3f(1, 1, 1);
    QueryFilter filter;
    PolygonRef start = 0;
    Vector3f startPos;
    query.FindNearestPoly(lo, extents, filter, &start, &startPos);
    PolygonRef end = 0;
    Vector3f endPos;
    query.FindNearestPoly(Vector3f(2.5f, 0, 2.5f), Vector3f(1, 1, 1), filter, &end, &endPos);
    if (start == 0 || end == 0)
        return;
    PolygonRef path[64];
    int pathCount = 0;
    NavMeshStatus status = query.BeginPathSearch(start, end, startPos, endPos, &filter);
    // At most 64 slices of 16 steps, 1024 in all, so a search that stays in progress can't hold up
    // the run.
    for (int slice = 0; slice < 64 && NavMeshStatusInProgress(status); ++slice)
        status = query.StepPathSearch(16, nullptr);
    query.FinishPathSearch(&pathCount);
    if (!NavMeshStatusFailed(query.GetPath(path, &pathCount, 64)) && pathCount > 0)
    {
        Vector3f corners[16];
        uint8_t flags[16];
        PolygonRef refs[16];
        int cornerCount = 0;
        query.FindPathCorners(startPos, endPos, path, pathCount, corners, flags, refs, &cornerCount, 16);
    }
    RaycastResult hit;
    PolygonRef visited[32];
    int visitedCount = 0;
    query.Raycast(start, startPos, centre + Vector3f(7, 0, -3), filter, &hit, visited, &visitedCount, 32);
    Vector3f moved;
    query.MoveAlongMesh(start, startPos, endPos, filter, &moved, visited, &visitedCount, 32);
    PolygonRef parents[32];
    query.CollectLocalPolys(start, startPos, filter, visited, parents, &visitedCount, 32, 3.0f);
    // Two points per wall: 64 vectors for the limit of 32 segments. The interval array below
    // likewise has two floats for each of its 8 polygons.
    Vector3f segments[64];
    PolygonRef segmentRefs[32];
    int segmentCount = 0;
    query.CollectPolyWalls(start, filter, segments, segmentRefs, &segmentCount, 32);
    float height;
    query.PolyHeightAt(start, centre, &height);
    PolygonRef overlap[8];
    float intervals[16];
    int overlapCount = 0;
    mesh.FindPolygonsOverlappingSegment(-1, lo, hi, 1.0f, overlap, intervals, &overlapCount, 8);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0 must exist to give the mode, and the upper limit keeps the int32_t size casts exact.
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    const size_t tileSize = size - 1;
    uint8_t* tileData = Copy(data + 1, tileSize);
    if ((mode & 1) != 0)
    {
        // Both results are ignored: bytes the conversion refuses still go to AddTile, which must
        // cope with them.
        NavMeshHeaderSwapEndian(tileData, int32_t(tileSize));
        NavMeshDataSwapEndian(tileData, int32_t(tileSize));
    }
    if ((mode & 2) != 0 && tileSize >= sizeof(NavMeshTileHeader))
    {
        // Written after the conversion, which would otherwise swap these native values. The size
        // test above keeps bytes 8 to 15 inside the copy.
        const int32_t one = 1, zero = 0;
        std::memcpy(tileData + 8, &one, 4);
        std::memcpy(tileData + 12, &zero, 4);
    }

    NavMesh mesh;
    const int32_t surface = mesh.AddSurface(0, NavMeshGridSettings(1.0f, 4), Vector3f(0, 0, 0), Quaternionf{0, 0, 0, 1});
    NavMeshGridTileDescription neighbour;
    neighbour.polygonsPerSide = 4;
    const std::vector<uint8_t> good = WriteNavMeshGridTile(neighbour);
    mesh.AddTile(Copy(good.data(), good.size()), int32_t(good.size()), kTileFreeData, surface, nullptr);
    OffMeshLinkParams link;
    // The link runs from x 1.5 to x 5.5 and is in the mesh before the input tile arrives.
    link.start = Vector3f(1.5f, 0, 1.5f);
    link.end = Vector3f(5.5f, 0, 1.5f);
    mesh.AddOffMeshLink(link, 0.5f, 1.0f);

    PolygonRef base = 0;
    if (NavMeshStatusFailed(mesh.AddTile(tileData, int32_t(tileSize), kTileFreeData, surface, &base)))
    {
        // A refused tile still belongs to the caller. After success the mesh owns the block, so
        // the path below must not free it.
        TEVRA_FREE(kMemAI, tileData);
        return 0;
    }
    Search(mesh, base);
    mesh.RemoveTile(base, surface, nullptr, nullptr);
    return 0;
}
