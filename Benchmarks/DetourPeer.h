#pragma once
// The peer of the navigation benchmarks: the same tile blocks that the engine's mesh loads, rebuilt
// into Detour tiles (dtCreateNavMeshData) so that both answer the same queries on the same
// polygons. Only the benchmarks use it; built when CMake found Detour (TEVRA_HAVE_DETOUR).
#if TEVRA_HAVE_DETOUR
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

namespace DetourPeer
{
// Cell size and height of the quantised vertices; grid vertices lie on whole units, so this is exact.
constexpr float kCellSize = 0.125f;
constexpr float kCellHeight = 0.125f;

// Our border codes name the neighbour tile's direction as 0 (+x), 2 (+z), 4 (-x) and 6 (-z); the
// poly mesh that Detour's builder reads names portal edges 0x8000 | 0 (-x), 1 (+z), 2 (+x), 3 (-z).
inline uint16_t PortalCode(uint16_t side)
{
    switch (side & 0xFF)
    {
    case 4: return 0x8000 | 0;
    case 2: return 0x8000 | 1;
    case 0: return 0x8000 | 2;
    case 6: return 0x8000 | 3;
    default: return 0xFFFF;
    }
}

// A Detour tile from one of our native-order tile blocks (flat detail: Detour triangulates the
// polygons itself). Null when Detour refuses it.
inline unsigned char* MakeTile(const std::vector<uint8_t>& block, int* outSize)
{
    const NavMeshTileHeader& header = *reinterpret_cast<const NavMeshTileHeader*>(block.data());
    NavMeshTileLayout layout;
    if (!ComputeNavMeshTileLayout(header, layout))
        return nullptr;
    const Vector3f* verts = reinterpret_cast<const Vector3f*>(block.data() + layout.verts);
    const NavMeshPolygon* polys = reinterpret_cast<const NavMeshPolygon*>(block.data() + layout.polys);
    const int nvp = kNavMeshMaxVertsPerPoly;
    std::vector<unsigned short> qverts(size_t(header.vertCount) * 3);
    for (int i = 0; i < header.vertCount; ++i)
    {
        qverts[size_t(i) * 3 + 0] = (unsigned short)std::lround((verts[i].x - header.bmin[0]) / kCellSize);
        qverts[size_t(i) * 3 + 1] = (unsigned short)std::lround((verts[i].y - header.bmin[1]) / kCellHeight);
        qverts[size_t(i) * 3 + 2] = (unsigned short)std::lround((verts[i].z - header.bmin[2]) / kCellSize);
    }
    std::vector<unsigned short> qpolys(size_t(header.polyCount) * 2 * nvp, 0xFFFF);
    std::vector<unsigned short> flags(size_t(header.polyCount));
    std::vector<unsigned char> areas(size_t(header.polyCount));
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPolygon& poly = polys[p];
        unsigned short* out = &qpolys[size_t(p) * 2 * nvp];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            out[e] = poly.verts[e];
            const uint16_t n = poly.neis[e];
            if (n & kNavMeshBorderEdge)
                out[nvp + e] = PortalCode(n);
            else
                out[nvp + e] = n == 0 ? 0xFFFF : (unsigned short)(n - 1);
        }
        flags[size_t(p)] = (unsigned short)poly.flags;
        areas[size_t(p)] = poly.area;
    }
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = qverts.data();
    params.vertCount = header.vertCount;
    params.polys = qpolys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = header.polyCount;
    params.nvp = nvp;
    params.tileX = header.x;
    params.tileY = header.y;
    for (int a = 0; a < 3; ++a)
    {
        params.bmin[a] = header.bmin[a];
        params.bmax[a] = header.bmax[a];
    }
    params.bmax[1] += 1.0f; // a flat tile still gets some height
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.cs = kCellSize;
    params.ch = kCellHeight;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, outSize))
        return nullptr;
    return data;
}

// A Detour mesh holding the given tiles (tileSide world units wide); null when a tile is refused.
inline dtNavMesh* MakeMesh(const std::vector<std::vector<uint8_t>>& blocks, float tileSide)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.tileWidth = tileSide;
    params.tileHeight = tileSide;
    params.maxTiles = int(blocks.size());
    int maxPolys = 1;
    for (const std::vector<uint8_t>& block : blocks)
        maxPolys = std::max(maxPolys, reinterpret_cast<const NavMeshTileHeader*>(block.data())->polyCount);
    params.maxPolys = maxPolys;
    if (dtStatusFailed(mesh->init(&params)))
    {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    for (const std::vector<uint8_t>& block : blocks)
    {
        int size = 0;
        unsigned char* data = MakeTile(block, &size);
        if (data == nullptr || dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)))
        {
            dtFree(data);
            dtFreeNavMesh(mesh);
            return nullptr;
        }
    }
    return mesh;
}
} // namespace DetourPeer
#endif
