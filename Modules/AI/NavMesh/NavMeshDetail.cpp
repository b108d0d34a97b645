#include "Modules/AI/NavMesh/NavMeshDetail.h"
#include <cfloat>
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

const Vector3f& DetailVertex(const NavMeshTile& tile, int polyIndex, uint16_t index)
{
    const NavMeshPolygon& poly = tile.polys[polyIndex];
    return index < poly.vertCount ? tile.verts[poly.verts[index]]
                                  : tile.detailVerts[tile.detailMeshes[polyIndex].vertBase + index - poly.vertCount];
}

float DetailHeightAt(const NavMeshTile& tile, int polyIndex, const Vector3f& pos)
{
    const DetailMesh& detail = tile.detailMeshes[polyIndex];
    auto vertex = [&](uint16_t index) -> const Vector3f& { return DetailVertex(tile, polyIndex, index); };
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = tile.detailTris + (size_t(detail.triBase) + t) * 4;
        float height;
        if (TriangleHeightAt(pos, vertex(tri[0]), vertex(tri[1]), vertex(tri[2]), height))
            return height;
    }
    float best = FLT_MAX;
    float height = FLT_MAX;
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = tile.detailTris + (size_t(detail.triBase) + t) * 4;
        for (int k = 0, j = 2; k < 3; j = k++)
        {
            const Vector3f& a = vertex(tri[j]);
            const Vector3f& b = vertex(tri[k]);
            float s;
            const float d = SqrDistancePointSegment2D(pos, a, b, s);
            if (d < best)
            {
                best = d;
                height = a.y + (b.y - a.y) * s;
            }
        }
    }
    return height;
}
