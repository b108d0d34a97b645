/*
 * Turns carve hulls into flat footprints measured on the ground triangles, and later clips those
 * same triangles to the polygons that cutting produced. Both halves drive QueryDetailBVTree with a
 * callback that receives batches of triangle numbers: one collects clipped points for a 2D hull,
 * the other welds clipped fans into an indexed mesh. BuildDetailHulls has to run before the mesh
 * is cut, because its patches name polygons by their index in the tile. ClipDetailMeshes runs
 * after cleanup, because its result follows the final polygon order and finds the source ground
 * through the polygon tags.
 */
#include "Modules/AI/Carving/DetailHulls.h"
#include <algorithm>
#include "Modules/AI/Carving/CarveHull.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr int kWeldChains = 64;

void TriangleOf(const CarveDetailMesh& detail, const DetailPoly& poly, int32_t triangle, Vector3f* out)
{
    // A triangle takes four entries in the table, of which the first three are read here as corner
    // numbers relative to the polygon's vertBase. Triangle 5 therefore reads entries 20, 21 and
    // 22.
    for (int corner = 0; corner < 3; ++corner)
        out[corner] = detail.vertices[size_t(poly.vertBase) + detail.triangles[size_t(triangle) * 4 + size_t(corner)]];
}

// Gathers the x/z points of the ground triangles' parts inside the carve hull.
class HullClipCallback : public QueryDetailBVTreeCallback
{
public:
    HullClipCallback(const CarvePlane* planes, int planeCount, dynamic_array<Vector3f>& points, float epsilon)
        : m_Planes(planes), m_PlaneCount(planeCount), m_Points(points), m_Epsilon(epsilon)
    {
    }

    void Process(const CarveDetailMesh& detail, const DetailPoly& poly, const int32_t* triangles, int count) override
    {
        Vector3f polygon[kClipBufferSize], scratch[kClipBufferSize];
        for (int k = 0; k < count; ++k)
        {
            TriangleOf(detail, poly, triangles[k], polygon);
            int remaining = 3;
            ClipPolygonByHull(polygon, remaining, m_Planes, m_PlaneCount, scratch, m_Epsilon);
            if (remaining <= 0)
                continue;
            for (int v = 0; v < remaining; ++v)
                m_Points.push_back(Vector3f(polygon[v].x, 0.0f, polygon[v].z));
            m_Found = true;
        }
    }

    bool TakeFound()
    {
        // Reading resets the flag, so the answer covers only the query since the last call and one
        // callback can serve polygon after polygon.
        const bool found = m_Found;
        m_Found = false;
        return found;
    }

private:
    const CarvePlane* m_Planes;
    int m_PlaneCount;
    dynamic_array<Vector3f>& m_Points;
    float m_Epsilon;
    bool m_Found = false;
};

// Clips the ground triangles to a carved polygon's outline and welds them into its mesh.
class OutlineClipCallback : public QueryDetailBVTreeCallback
{
public:
    OutlineClipCallback(ClippedDetailMesh& mesh, const dynamic_array<CarvePlane>& planes, float epsilon)
        : m_Mesh(mesh), m_Planes(planes), m_Epsilon(epsilon)
    {
        std::fill(m_Chains, m_Chains + kWeldChains, -1);
    }

    void Process(const CarveDetailMesh& detail, const DetailPoly& poly, const int32_t* triangles, int count) override
    {
        Vector3f polygon[kClipBufferSize], scratch[kClipBufferSize];
        for (int k = 0; k < count; ++k)
        {
            TriangleOf(detail, poly, triangles[k], polygon);
            int remaining = 3;
            ClipPolygonByHull(polygon, remaining, m_Planes.data(), int(m_Planes.size()), scratch, m_Epsilon);
            if (remaining < 3)
                continue;
            // The clipped polygon is split into a fan around its first corner: corners 0 to 4 give
            // 0-1-2, 0-2-3 and 0-3-4. Indices come from welding, but the turn is measured on the
            // unwelded corners.
            int d = Weld(polygon[0]), e = Weld(polygon[1]);
            for (int v = 2; v < remaining; ++v)
            {
                const int f = Weld(polygon[v]);
                const Vector3f& p0 = polygon[0];
                const Vector3f& p1 = polygon[v - 1];
                const Vector3f& p2 = polygon[v];
                const float turn = (p1.z - p0.z) * (p2.x - p0.x) - (p1.x - p0.x) * (p2.z - p0.z);
                // Drops a triangle when a vertex could not be stored, when welding made two
                // corners one, or when its turn, twice the signed area in x/z, is below 1e-4.
                // Corners (0,0), (0,1), (1,0) as x/z give a turn of 1 and stay; the reverse order
                // gives -1 and is dropped.
                if (d >= 0 && e >= 0 && f >= 0 && d != e && e != f && d != f && !(turn < 1e-4f))
                {
                    m_Mesh.indices.push_back(uint16_t(d));
                    m_Mesh.indices.push_back(uint16_t(e));
                    m_Mesh.indices.push_back(uint16_t(f));
                }
                e = f;
            }
        }
    }

private:
    int Cell(float v) const
    {
        // Cells are ten tolerances wide. Negative quotients are shifted down by almost one so that
        // truncation rounds them down: -0.5 becomes about -1.5 and lands in cell -1 instead of
        // sharing cell 0 with 0.5.
        float q = v / (10.0f * m_Epsilon);
        if (q < 0.0f)
            q -= 0.99999994f;
        return ClampToInt(q);
    }
    // The mask 63 belongs to kWeldChains, so the two have to change together. Different cells may
    // share a chain, which does no harm because Weld compares real distances.
    static int Chain(int x, int y, int z) { return int((uint32_t(x) * 3u + uint32_t(y) + uint32_t(z) * 31u) & 63u); }

    // The nearest vertex closer than the tolerance, or a new one; -1 when 16-bit indices run out.
    int Weld(const Vector3f& p)
    {
        // The comparison below is strict, so a point exactly one tolerance away from its nearest
        // vertex gets a vertex of its own.
        float best = m_Epsilon * m_Epsilon;
        int found = -1;
        for (int z = Cell(p.z - m_Epsilon); z <= Cell(p.z + m_Epsilon); ++z)
            for (int y = Cell(p.y - m_Epsilon); y <= Cell(p.y + m_Epsilon); ++y)
                for (int x = Cell(p.x - m_Epsilon); x <= Cell(p.x + m_Epsilon); ++x)
                    for (int32_t i = m_Chains[Chain(x, y, z)]; i != -1; i = m_Next[size_t(i)])
                    {
                        const float distance = SqrMagnitude(m_Mesh.vertices[size_t(i)] - p);
                        if (distance < best)
                        {
                            best = distance;
                            found = i;
                        }
                    }
        if (found >= 0)
        {
            DynamicMesh::SnapOutwards(m_Mesh.vertices[size_t(found)], p);
            return found;
        }
        // The largest index handed out is 0xFFFE; Process leaves out triangles that needed a
        // vertex beyond it.
        if (m_Mesh.vertices.size() >= 0xFFFF)
            return -1;
        const int index = int(m_Mesh.vertices.size());
        m_Mesh.vertices.push_back(p);
        const int chain = Chain(Cell(p.x), Cell(p.y), Cell(p.z));
        // m_Next runs parallel to the vertices: it grows by exactly one entry per new vertex, and
        // the new vertex becomes the head of its chain.
        m_Next.push_back(m_Chains[chain]);
        m_Chains[chain] = index;
        return index;
    }

    ClippedDetailMesh& m_Mesh;
    const dynamic_array<CarvePlane>& m_Planes;
    float m_Epsilon;
    int32_t m_Chains[kWeldChains];
    dynamic_array<int32_t> m_Next{kMemTempAlloc};
};

bool BoxesOverlap(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}
} // namespace

void BuildDetailHulls(dynamic_array<DynamicMesh::DetailHull>& outHulls, const CarvePlane* planes, int planeCount,
                      const Vector3f& hullMin, const Vector3f& hullMax, const CarveDetailMesh& detail,
                      const NavMeshTile& tile, const Vector3f& tileCentre, float epsilon)
{
    const int polyCount = int(detail.polys.size());
    dynamic_array<uint8_t> state(size_t(polyCount), uint8_t(0), kMemTempAlloc); // 1 touched, 2 in a patch
    for (int p = 0; p < polyCount; ++p)
    {
        const DetailPoly& poly = detail.polys[size_t(p)];
        // A polygon without detail vertices stays at state 0, so it neither starts a patch nor
        // carries one on to its neighbours.
        if (poly.vertCount <= 0)
            continue;
        Vector3f lo = detail.vertices[size_t(poly.vertBase)], hi = lo;
        for (int v = 1; v < poly.vertCount; ++v)
        {
            lo = Min3(lo, detail.vertices[size_t(poly.vertBase + v)]);
            hi = Max3(hi, detail.vertices[size_t(poly.vertBase + v)]);
        }
        if (BoxesOverlap(lo, hi, hullMin, hullMax))
            state[size_t(p)] = 1;
    }

    const Vector3f tileMin = Vector3f(tile.header->bmin[0], tile.header->bmin[1], tile.header->bmin[2]) - tileCentre;
    const Vector3f tileMax = Vector3f(tile.header->bmax[0], tile.header->bmax[1], tile.header->bmax[2]) - tileCentre;
    dynamic_array<int32_t> stack(kMemTempAlloc);
    dynamic_array<Vector3f> points(kMemTempAlloc);
    dynamic_array<Vector3f> hull(kMemTempAlloc);
    HullClipCallback callback(planes, planeCount, points, epsilon);
    for (int start = 0; start < polyCount; ++start)
    {
        if (state[size_t(start)] != 1)
            continue;
        DynamicMesh::DetailHull& patch = outHulls.emplace_back();
        // Depth first through internal neighbours; border links lead to other tiles.
        stack.clear();
        stack.push_back(start);
        // Marked when pushed rather than when popped, so a polygon reachable from several
        // neighbours enters the stack once.
        state[size_t(start)] = 2;
        while (!stack.empty())
        {
            const int32_t p = stack.back();
            stack.pop_back();
            patch.polys.push_back(p);
            const NavMeshPolygon& polygon = tile.polys[p];
            for (int e = 0; e < polygon.vertCount; ++e)
            {
                const uint16_t n = polygon.neis[e];
                // Neighbour numbers are one-based: 5 means polygon 4, 0 means none, and values
                // above 0x7FFF are border links.
                if (n < 1 || n > 0x7FFF || n > polyCount || state[size_t(n - 1)] != 1)
                    continue;
                state[size_t(n - 1)] = 2;
                stack.push_back(n - 1);
            }
        }

        points.clear();
        for (size_t i = 0; i < patch.polys.size();)
        {
            QueryDetailBVTree(detail, detail.polys[size_t(patch.polys[i])], hullMin, hullMax, callback);
            if (callback.TakeFound())
                ++i;
            else
            {
                // The last polygon takes the freed slot and i stays put, so the moved one is
                // queried next. A dropped polygon added no points, as points and flag are set
                // together.
                patch.polys[i] = patch.polys.back();
                patch.polys.pop_back();
            }
        }
        if (points.empty())
        {
            // The entry stays in outHulls without polygons or planes, and DynamicMesh::Carve skips
            // it.
            patch.polys.clear();
            continue;
        }
        hull.resize_uninitialized(points.size() + 1);
        int count = ComputeConvexHull2D(points.data(), int(points.size()), hull.data());
        if (count > 0)
        {
            Vector3f lo = hull[0], hi = hull[0];
            for (int i = 1; i < count; ++i)
            {
                lo = Min3(lo, hull[size_t(i)]);
                hi = Max3(hi, hull[size_t(i)]);
            }
            // A footprint that reaches a tile side keeps every point there, so the cut on both
            // sides of the tile border stays the same.
            const float differences[4] = {lo.x - tileMin.x, lo.z - tileMin.z, hi.x - tileMax.x, hi.z - tileMax.z};
            bool reachesSide = false;
            // A squared difference below 1e-4 means within 0.01 units of the side: 0.005 counts,
            // 0.02 does not.
            for (float difference : differences)
                reachesSide = reachesSide || difference * difference < 1e-4f;
            if (!reachesSide)
                count = SimplifyPolygon(hull.data(), count, epsilon);
        }
        // Fewer than three corners enclose no area, whether the hull came out that way or
        // simplification reduced it.
        if (count <= 2)
        {
            patch.polys.clear();
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& a = hull[size_t(i)];
            const Vector3f& b = hull[size_t((i + 1) % count)];
            const float dx = b.x - a.x, dz = b.z - a.z;
            if (dx * dx + dz * dz > 1e-10f)
                patch.planes.push_back(VerticalEdgePlane(a, b));
        }
    }
}

void ClipDetailMeshes(dynamic_array<ClippedDetailMesh*>& outMeshes, const DynamicMesh& mesh,
                      const CarveDetailMesh& detail, const Vector3f& tileCentre, float epsilon)
{
    // Only drops the pointers: meshes from an earlier call must be released with
    // FreeClippedDetailMeshes beforehand.
    outMeshes.clear();
    outMeshes.resize_initialized(size_t(mesh.PolyCount()), nullptr);
    dynamic_array<CarvePlane> planes(kMemTempAlloc);
    for (int j = 0; j < mesh.PolyCount(); ++j)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(j);
        const int32_t source = mesh.GetTag(j);
        if (poly.piece == 0 || source < 0 || size_t(source) >= detail.polys.size())
            continue;
        const DetailPoly& sourcePoly = detail.polys[size_t(source)];
        if (poly.vertCount == sourcePoly.vertCount)
            continue;
        planes.clear();
        Vector3f lo = mesh.GetVertex(poly.verts[0]), hi = lo;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& a = mesh.GetVertex(poly.verts[k]);
            planes.push_back(VerticalEdgePlane(a, mesh.GetVertex(poly.verts[(k + 1) % poly.vertCount])));
            lo = Min3(lo, a);
            hi = Max3(hi, a);
        }
        // Grows the query sideways by twice the tolerance, so triangles that only meet the outline
        // within epsilon are still offered to the clipper.
        const Vector3f widen(2.0f * epsilon, 0.0f, 2.0f * epsilon);
        ClippedDetailMesh* clipped = TEVRA_NEW(ClippedDetailMesh, kMemTempAlloc)();
        clipped->polygon = j;
        {
            // The callback holds references to the mesh and the planes and hashes by tile-local
            // position, so its scope closes before the vertices are shifted or the mesh is
            // deleted.
            OutlineClipCallback callback(*clipped, planes, epsilon);
            QueryDetailBVTree(detail, sourcePoly, lo - widen, hi + widen, callback);
        }
        for (Vector3f& v : clipped->vertices)
            v = v + tileCentre;
        // From here the slot in outMeshes owns the mesh; a result without a full triangle is
        // deleted at once and leaves null.
        if (clipped->vertices.size() >= 3 && clipped->indices.size() > 2)
            outMeshes[size_t(j)] = clipped;
        else
            TEVRA_DELETE(clipped, kMemTempAlloc);
    }
}

void FreeClippedDetailMeshes(dynamic_array<ClippedDetailMesh*>& meshes)
{
    for (ClippedDetailMesh*& mesh : meshes)
    {
        // The label has to match the one used in ClipDetailMeshes. Nulling the slot makes a second
        // call do nothing.
        if (mesh != nullptr)
            TEVRA_DELETE(mesh, kMemTempAlloc);
        mesh = nullptr;
    }
}
