#pragma once
// Writes navigation tile data: a grid of square polygons per tile, with holes, slopes, areas,
// detail meshes and a BV tree, in either byte order. Tiles of one surface line up in its grid
// (tile x, y covers [x, x + 1) * polygonsPerSide * polygonSize in x, likewise y in z), so the
// mesh links neighbouring tiles across their borders.
#include <cstdint>
#include <vector>
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Runtime/Math/Vector3.h"

struct NavMeshGridCell
{
    int32_t column; // x within the tile
    int32_t row;    // z within the tile
};

struct NavMeshGridCellArea
{
    NavMeshGridCell cell;
    uint8_t area;
};

struct NavMeshGridTileDescription
{
    int32_t tileX = 0;
    int32_t tileY = 0;
    int32_t agentTypeId = 0;
    int32_t polygonsPerSide = 4;
    float polygonSize = 1.0f;
    // Heights: baseHeight + slopeX * x + slopeZ * z, continuous across tiles.
    float baseHeight = 0.0f;
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
    Vector3f offset{0, 0, 0}; // added to every vertex (to misplace a tile on purpose)
    std::vector<NavMeshGridCell> holes;
    std::vector<NavMeshGridCellArea> areas; // per-cell areas; the others get area
    uint8_t area = 0;
    uint32_t flags = 1;
    bool borderEdges = true; // edges on the tile border are marked for linking with neighbours
    bool bvTree = true;
    // When not 0, every polygon's detail mesh gets a centre vertex raised by this much (four
    // triangles); otherwise two triangles over the polygon's own vertices.
    float detailLift = 0.0f;
};

// The tile's data block, native (little-endian) or in the other byte order.
std::vector<uint8_t> WriteNavMeshGridTile(const NavMeshGridTileDescription& description, bool otherByteOrder = false);

// Build settings whose tile grid matches tiles of this polygon size and count per side.
NavMeshBuildSettings NavMeshGridSettings(float polygonSize, int32_t polygonsPerSide);

// The described tiles as entries of a navigation data asset's tile list, in order.
NavMeshTileData NavMeshGridTileEntry(const NavMeshGridTileDescription& description);
// A new navigation data asset (destroy it with DestroySingleObject) holding the described tiles,
// with the grid settings of the first one (1-unit polygons, 4 per side without tiles).
NavMeshData* CreateNavMeshGridData(const std::vector<NavMeshGridTileDescription>& tiles);
