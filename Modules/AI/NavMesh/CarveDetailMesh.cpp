/*
 * Copies a tile's detail triangles into a compact mesh centred on the tile and answers height
 * queries on it. BuildCarveDetailMesh fills the vertices, triangles and polygon records, and has
 * BuildDetailBVTree make a bounding volume tree for polygons with more than six triangles.
 * QueryDetailBVTree walks that tree, or the plain triangle list where there is none, and feeds
 * triangles in batches to a callback. PickDetailPolyHeight builds on it with PickHeightCallback.
 * Points and boxes passed in must be relative to the tile centre, like the vertices.
 */
#include "Modules/AI/NavMesh/CarveDetailMesh.h"
#include <algorithm>
#include <cfloat>
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr int kTreeTriangleThreshold = 6;
constexpr int kBatchSize = 32;

const Vector3f& TriangleVertex(const CarveDetailMesh& mesh, const DetailPoly& poly, int32_t triangle, int corner)
{
    return mesh.vertices[size_t(poly.vertBase) + mesh.triangles[size_t(triangle) * 4 + size_t(corner)]];
}

class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& point) : m_Point(point), m_Height(point.y) {}

    void Process(const CarveDetailMesh& mesh, const DetailPoly& poly, const int32_t* triangles, int count) override
    {
        for (int k = 0; k < count; ++k)
        {
            const Vector3f& a = TriangleVertex(mesh, poly, triangles[k], 0);
            const Vector3f& b = TriangleVertex(mesh, poly, triangles[k], 1);
            const Vector3f& c = TriangleVertex(mesh, poly, triangles[k], 2);
            float height = 0.0f;
            if (TriangleHeightAt(m_Point, a, b, c, height))
            {
                // A triangle containing the point beats an edge: distance 0 shuts out the edge
                // search from here on, though another containing triangle still replaces the
                // height.
                m_Height = height;
                m_BestDistance = 0.0f;
                continue;
            }
            if (!(m_BestDistance > 0.0f))
                continue;
            const Vector3f* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
            float nearest = FLT_MAX, nearestHeight = m_Point.y;
            for (const auto& edge : edges)
            {
                float t = 0.0f;
                const float distance = SqrDistancePointSegment2D(m_Point, *edge[0], *edge[1], t);
                if (distance < nearest)
                {
                    nearest = distance;
                    // Height at the nearest point of the edge: from 1 to 3 with t 0.25 gives 1.5.
                    nearestHeight = edge[0]->y + (edge[1]->y - edge[0]->y) * t;
                }
            }
            if (nearest < m_BestDistance)
            {
                m_BestDistance = nearest;
                m_Height = nearestHeight;
            }
        }
    }

    float GetHeight() const { return m_Height; }

private:
    Vector3f m_Point;
    float m_Height;
    float m_BestDistance = FLT_MAX;
};
} // namespace

// Writes the nodes depth first, each parent ahead of its children, and reorders the items on the
// way. The range must hold at least one item; n items make 2n - 1 nodes, so 7 give 13.
void BuildDetailBVTree(dynamic_array<DetailBVNode>& nodes, DetailBVItem* items, int first, int end)
{
    // An index rather than a reference, since the recursive calls can make the array move.
    const size_t at = nodes.size();
    DetailBVNode node{items[first].min, items[first].max, 0};
    for (int k = first + 1; k < end; ++k)
    {
        node.min = Min3(node.min, items[k].min);
        node.max = Max3(node.max, items[k].max);
    }
    if (end - first == 1)
    {
        node.i = items[first].i;
        nodes.push_back(node);
        return;
    }
    nodes.push_back(node);
    const float dx = node.max.x - node.min.x, dy = node.max.y - node.min.y, dz = node.max.z - node.min.z;
    int axis = dy > dx ? 1 : 0;
    if (dz > (axis == 1 ? dy : dx))
        axis = 2;
    auto centre = [axis](const DetailBVItem& item) {
        const float lo = axis == 0 ? item.min.x : axis == 1 ? item.min.y : item.min.z;
        const float hi = axis == 0 ? item.max.x : axis == 1 ? item.max.y : item.max.z;
        return (lo + hi) * 0.5f;
    };
    std::sort(items + first, items + end,
              [&](const DetailBVItem& a, const DetailBVItem& b) { return centre(a) < centre(b); });
    // Splitting by count leaves at least one item on each side, so the recursion ends even if the
    // centres coincide.
    const int mid = first + (end - first) / 2;
    BuildDetailBVTree(nodes, items, first, mid);
    BuildDetailBVTree(nodes, items, mid, end);
    // Minus the number of nodes below this one, so the sign tells inner nodes from leaves, whose i
    // is 0 or more. A root at 0 with two leaves makes 3 nodes, and i is 1 - 3 = -2.
    nodes[at].i = static_cast<int32_t>(at + 1) - static_cast<int32_t>(nodes.size());
}

void BuildCarveDetailMesh(CarveDetailMesh& mesh, const NavMeshTile& tile, const Vector3f& tileCentre)
{
    const NavMeshTileHeader& header = *tile.header;
    mesh.vertices.clear();
    mesh.triangles.clear();
    mesh.polys.clear();
    mesh.nodes.clear();
    mesh.vertices.reserve(size_t(header.vertCount) + size_t(header.detailVertCount));
    // Triangles keep the numbers they have in the tile; slots that no polygon covers stay 0.
    mesh.triangles.resize_initialized(size_t(header.detailTriCount) * 4, uint16_t(0));
    mesh.polys.reserve(size_t(header.detailMeshCount));
    for (int32_t p = 0; p < header.polyCount && p < header.detailMeshCount; ++p)
    {
        const NavMeshPolygon& polygon = tile.polys[p];
        const DetailMesh& detail = tile.detailMeshes[p];
        DetailPoly record{};
        record.vertBase = static_cast<int32_t>(mesh.vertices.size());
        for (int v = 0; v < polygon.vertCount; ++v)
            mesh.vertices.push_back(tile.verts[polygon.verts[v]] - tileCentre);
        for (uint32_t v = 0; v < detail.vertCount; ++v)
            mesh.vertices.push_back(tile.detailVerts[detail.vertBase + v] - tileCentre);
        record.vertCount = static_cast<int32_t>(mesh.vertices.size()) - record.vertBase;
        record.triBase = static_cast<int32_t>(detail.triBase);
        record.triCount = detail.triCount;
        for (uint32_t t = 0; t < detail.triCount * 4u; ++t)
            mesh.triangles[size_t(detail.triBase) * 4 + t] = tile.detailTris[size_t(detail.triBase) * 4 + t];
        mesh.polys.push_back(record);
    }
    dynamic_array<DetailBVItem> items(kMemTempAlloc);
    dynamic_array<DetailBVNode> built(kMemTempAlloc);
    for (DetailPoly& poly : mesh.polys)
    {
        if (poly.triCount <= kTreeTriangleThreshold)
            continue;
        items.resize_uninitialized(size_t(poly.triCount));
        for (int32_t j = 0; j < poly.triCount; ++j)
        {
            const int32_t triangle = poly.triBase + j;
            const Vector3f& a = TriangleVertex(mesh, poly, triangle, 0);
            const Vector3f& b = TriangleVertex(mesh, poly, triangle, 1);
            const Vector3f& c = TriangleVertex(mesh, poly, triangle, 2);
            items[size_t(j)] = DetailBVItem{Min3(a, Min3(b, c)), Max3(a, Max3(b, c)), j};
        }
        built.clear();
        BuildDetailBVTree(built, items.data(), 0, poly.triCount);
        poly.nodeBase = static_cast<int32_t>(mesh.nodes.size());
        poly.nodeCount = static_cast<int32_t>(built.size());
        // Leaves count from the polygon's first triangle and inner nodes hold relative jumps, so
        // the tree can be appended without adjusting its indices.
        for (const DetailBVNode& node : built)
            mesh.nodes.push_back(node);
    }
}

void QueryDetailBVTree(const CarveDetailMesh& mesh, const DetailPoly& poly, const Vector3f& boxMin,
                       const Vector3f& boxMax, QueryDetailBVTreeCallback& callback)
{
    int32_t batch[kBatchSize];
    int count = 0;
    // Hands over a full batch before adding more: 70 triangles reach the callback as 32, 32 and 6.
    auto add = [&](int32_t triangle) {
        if (count == kBatchSize)
        {
            callback.Process(mesh, poly, batch, count);
            count = 0;
        }
        batch[count++] = triangle;
    };
    if (poly.nodeCount < 1)
    {
        // Without a tree there is no box test, so the callback must cope with triangles outside
        // the box.
        for (int32_t t = 0; t < poly.triCount; ++t)
            add(poly.triBase + t);
    }
    else
    {
        const DetailBVNode* nodes = &mesh.nodes[size_t(poly.nodeBase)];
        for (int32_t at = 0; at < poly.nodeCount;)
        {
            const DetailBVNode& node = nodes[at];
            const bool misses =
                boxMin.x > node.max.x || boxMax.x < node.min.x || boxMin.z > node.max.z || boxMax.z < node.min.z;
            if (!misses && node.i >= 0)
                add(poly.triBase + node.i);
            // A missed inner node jumps ahead by the number of nodes below it, from 0 to 2 in a
            // tree of three. That lands on its last leaf, whose box lies inside the missed one and
            // so is rejected too.
            at = misses && node.i < 0 ? at - node.i : at + 1;
        }
    }
    if (count > 0)
        callback.Process(mesh, poly, batch, count);
}

float PickDetailPolyHeight(const CarveDetailMesh& mesh, const DetailPoly& poly, const Vector3f& point)
{
    PickHeightCallback callback(point);
    // The margin lets a point just outside the triangles still find an edge. If the polygon has a
    // tree and nothing is that near, the point's own height comes back.
    const Vector3f reach(0.1f, 0.0f, 0.1f);
    QueryDetailBVTree(mesh, poly, point - reach, point + reach, callback);
    return callback.GetHeight();
}
