#pragma once
// Fixtures of the navigation tests: tiles written by DataBuilder's tile writer, added to a mesh
// that owns copies of their data.
#include <cstring>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Carving/CarveHull.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

// A copy of tile data the mesh can own (freed with label AI on removal).
inline uint8_t* CopyTileData(const std::vector<uint8_t>& data)
{
    uint8_t* copy = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, data.size() == 0 ? 1 : data.size(), 16));
    if (!data.empty())
        std::memcpy(copy, data.data(), data.size());
    return copy;
}

// Adds the tile with the mesh owning a copy; frees the copy itself when the mesh refuses it.
inline NavMeshStatus AddOwnedTile(NavMesh& mesh, const std::vector<uint8_t>& data, int32_t surfaceId,
                                  PolygonRef* outRef = nullptr)
{
    uint8_t* copy = CopyTileData(data);
    const NavMeshStatus status = mesh.AddTile(copy, int32_t(data.size()), kTileFreeData, surfaceId, outRef);
    if (NavMeshStatusFailed(status))
        TEVRA_FREE(kMemAI, copy);
    return status;
}

inline NavMeshGridTileDescription GridTile(int32_t x, int32_t y, int32_t polygonsPerSide = 4, float polygonSize = 1.0f)
{
    NavMeshGridTileDescription description;
    description.tileX = x;
    description.tileY = y;
    description.polygonsPerSide = polygonsPerSide;
    description.polygonSize = polygonSize;
    return description;
}

// A mesh with one surface whose tile grid matches GridTile tiles of the given size.
struct GridMesh
{
    explicit GridMesh(int32_t polygonsPerSide = 4, float polygonSize = 1.0f)
    {
        surface = mesh.AddSurface(0, NavMeshGridSettings(polygonSize, polygonsPerSide), Vector3f(0, 0, 0),
                                  Quaternionf{0, 0, 0, 1});
    }
    PolygonRef Add(const NavMeshGridTileDescription& description)
    {
        PolygonRef ref = 0;
        AddOwnedTile(mesh, WriteNavMeshGridTile(description), surface, &ref);
        return ref;
    }
    // The polygon under a point (searching 0.5 around it), 0 when none.
    PolygonRef PolygonAt(float x, float z, float y = 0.0f) const
    {
        return mesh.FindNearestPoly(-1, Vector3f(x, y, z), Vector3f(0.1f, 2.0f, 0.1f), nullptr);
    }

    NavMesh mesh;
    int32_t surface = 0;
};

// An upright box obstacle as carving records it.
inline CarveShape CarveBox(const Vector3f& centre, const Vector3f& half)
{
    CarveShape shape{};
    shape.kind = kCarveShapeBox;
    shape.center = centre;
    shape.extents = half;
    shape.xAxis = Vector3f(1, 0, 0);
    shape.yAxis = Vector3f(0, 1, 0);
    shape.zAxis = Vector3f(0, 0, 1);
    shape.boundsMin = centre - half;
    shape.boundsMax = centre + half;
    return shape;
}
