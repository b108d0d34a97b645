#pragma once
// Writes height meshes for tests and the sample game: a grid of cells, two triangles each, over
// the plane y = baseHeight + slopeX * x + slopeZ * z, with a bounding-volume tree of one leaf per
// row of cells under one root.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshData.h"

struct HeightMeshGridDescription
{
    Vector3f origin{0.0f, 0.0f, 0.0f}; // the grid's corner of least x and z (y is ignored)
    int32_t columns = 4;
    int32_t rows = 4;
    float cellSize = 1.0f;
    float baseHeight = 0.0f;
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
    bool bvTree = true;
};

HeightMeshData WriteHeightMeshGrid(const HeightMeshGridDescription& description);
