#pragma once
// The tile data block: its section layout, the checks a block passes before a mesh uses it in
// place, and the conversion of blocks stored in the other byte order.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"

// Byte offsets of the sections after the header, computed wide so that no count can wrap them.
struct NavMeshTileLayout
{
    int64_t verts;
    int64_t polys;
    int64_t detailMeshes;
    int64_t detailVerts;
    int64_t detailTris;
    int64_t bvTree;
    int64_t end;
};

// False when a count is negative; otherwise the offsets of every section and the block's end.
bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout);

// Checks a native-order block before it is added: magic, version, that the sections end exactly
// at dataSize, and every index, count, code and number the mesh and its queries will follow
// (vertex and detail indices, neighbour codes, areas, BV escapes, bounds and the quantisation
// that has to fit 16 bits). Logs the first fault and returns the refusal status, or
// kNavMeshSuccess.
NavMeshStatus CheckNavMeshTileData(const uint8_t* data, int32_t dataSize);

// Reverses the bytes of the eighteen header words when the block starts with a header of either
// byte order (and dataSize holds it); false, with the data untouched, otherwise. It converts both
// ways.
bool NavMeshHeaderSwapEndian(uint8_t* data, int32_t dataSize);

// Converts the sections of a block whose header is already native (convert the header first):
// false, with nothing written, unless the header's sections end exactly at dataSize.
bool NavMeshDataSwapEndian(uint8_t* data, int32_t dataSize);
