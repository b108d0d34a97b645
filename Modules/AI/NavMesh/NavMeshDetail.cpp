/*
 * Finds the height of a navigation polygon's surface under a point by testing its triangles in
 * turn, and falls back to the closest triangle edge when none of them covers the point. The
 * triangles come from the tile's detail arrays or from a fan over the polygon's own vertices. Both
 * passes fetch corners through one lambda, so they see the same triangles.
 */
#include "Modules/AI/NavMesh/NavMeshDetail.h"
#include <cfloat>
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"

const Vector3f& DetailVertex(const NavMeshTile& tile, int polyIndex, uint16_t index)
{
    const NavMeshPolygon& poly = tile.polys[polyIndex];
    // Detail vertices are numbered on from the polygon's own: with 5 polygon vertices and vertBase
    // 40, index 7 reads detailVerts[42].
    return index < poly.vertCount ? tile.verts[poly.verts[index]]
                                  : tile.detailVerts[tile.detailMeshes[polyIndex].vertBase + index - poly.vertCount];
}

float DetailHeightAt(const NavMeshTile& tile, int polyIndex, const Vector3f& pos)
{
    const NavMeshPolygon& poly = tile.polys[polyIndex];
    const DetailMesh& detail = tile.detailMeshes[polyIndex];
    // A polygon without detail triangles is its own surface: the fan over its vertices.
    const bool fan = detail.triCount == 0;
    // A pentagon gives 3 fan triangles; fewer than 3 vertices give none, which leaves the height
    // of vertex 0 as the answer.
    const uint32_t triangles = fan ? uint32_t(poly.vertCount >= 3 ? poly.vertCount - 2 : 0) : detail.triCount;
    auto corners = [&](uint32_t t, const Vector3f*& a, const Vector3f*& b, const Vector3f*& c) {
        if (fan)
        {
            a = &tile.verts[poly.verts[0]];
            b = &tile.verts[poly.verts[t + 1]];
            c = &tile.verts[poly.verts[t + 2]];
            return;
        }
        // A detail triangle takes four entries, of which the first three are its corners.
        const uint16_t* tri = tile.detailTris + (size_t(detail.triBase) + t) * 4;
        a = &DetailVertex(tile, polyIndex, tri[0]);
        b = &DetailVertex(tile, polyIndex, tri[1]);
        c = &DetailVertex(tile, polyIndex, tri[2]);
    };
    for (uint32_t t = 0; t < triangles; ++t)
    {
        const Vector3f *a, *b, *c;
        corners(t, a, b, c);
        float height;
        if (TriangleHeightAt(pos, *a, *b, *c, height))
            return height;
    }
    float best = FLT_MAX;
    float height = tile.verts[poly.verts[0]].y;
    for (uint32_t t = 0; t < triangles; ++t)
    {
        const Vector3f* v[3];
        corners(t, v[0], v[1], v[2]);
        for (int k = 0, j = 2; k < 3; j = k++)
        {
            const Vector3f& a = *v[j];
            const Vector3f& b = *v[k];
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
