/*
 * Finds the ground height near a point by probing a small square around it, not a single vertical
 * ray. Each registered surface's height meshes are searched through their trees, candidate
 * triangles are clipped to the square with ClipPolygonByPlane, and the highest corner left below
 * the point plus the surface's climb is kept. The best height so far carries over between meshes
 * and surfaces, so boxes wholly below it are skipped. GetHeight then settles between the mesh and
 * terrain answers.
 */
#include "Modules/AI/NavMesh/HeightMeshQuery.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kMinVoxelSize = 0.001f;
// Three corners plus one for each of the probe's four planes, which is also the length of both its
// buffers.
constexpr int kMaxClipInput = 7;

// The highest point of the part of the triangle over the square of half-width v around p, or
// false when no part of it lies over the square (touching its side counts).
bool ProbeTriangleHeight(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float v,
                         float& outHeight)
{
    Vector3f bufferA[7] = {a, b, c};
    Vector3f bufferB[7];
    const Vector3f normals[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // With p.x 5 and v 0.5 the first two planes keep x >= 4.5 and x <= 5.5; the other two do the
    // same in z.
    const float distances[4] = {-(p.x - v), p.x + v, -(p.z - v), p.z + v};
    Vector3f* in = bufferA;
    Vector3f* out = bufferB;
    int count = 3;
    for (int i = 0; i < 4; ++i)
    {
        count = ClipPolygonByPlane(in, count, out, normals[i], distances[i]);
        if (count < 3)
            return false;
        Vector3f* swap = in;
        in = out;
        out = swap;
    }
    // The clipped polygon is flat, so its highest point is one of its corners.
    float height = in[0].y;
    for (int i = 1; i < count; ++i)
        height = std::max(height, in[i].y);
    outHeight = height;
    return true;
}

// best rises during a query, so boxes wholly below a height already found fail here, as do boxes
// that start above top.
bool Overlaps(const Vector3f& min, const Vector3f& max, float x, float z, float v, float best, float top)
{
    return x - v <= max.x && x + v >= min.x && z - v <= max.z && z + v >= min.z && top >= min.y && best <= max.y;
}
} // namespace

int ClipPolygonByPlane(const Vector3f* in, int count, Vector3f* out, const Vector3f& normal, float distance)
{
    // A triangle gains at most one vertex per plane, so the probe never feeds more than six.
    if (count <= 0 || count > kMaxClipInput)
        return 0;
    float values[kMaxClipInput];
    for (int i = 0; i < count; ++i)
        values[i] = normal.x * in[i].x + normal.y * in[i].y + normal.z * in[i].z + distance;
    int written = 0;
    for (int i = 0, previous = count - 1; i < count; previous = i, ++i)
    {
        const float dp = values[previous];
        const float dc = values[i];
        // The signs differ, so dp - dc cannot be zero. With dp 2 and dc -1, t is 2/3 of the way
        // from the previous vertex. A corner exactly on the plane with both neighbours outside is
        // written three times, which is why a mere touch still passes the probe's test for three
        // vertices.
        if ((dp >= 0.0f) != (dc >= 0.0f))
        {
            const float t = dp / (dp - dc);
            const Vector3f& from = in[previous];
            const Vector3f& to = in[i];
            out[written++] = Vector3f(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                      from.z + (to.z - from.z) * t);
        }
        if (dc >= 0.0f)
            out[written++] = in[i];
    }
    return written;
}

void HeightMeshQuery::AddHeightData(int32_t surfaceID, const dynamic_array<HeightMeshData>& heightMeshes,
                                    const dynamic_array<HeightmapData>& heightmaps, float cellSize, float agentClimb)
{
    if (heightMeshes.empty() && heightmaps.empty())
        return;
    SurfaceHeightData& entry = m_Surfaces[surfaceID];
    entry.heightMeshes = &heightMeshes;
    entry.heightmaps = &heightmaps;
    entry.voxelSize = cellSize > kMinVoxelSize ? cellSize : kMinVoxelSize;
    entry.climb = agentClimb;
}

void HeightMeshQuery::RemoveHeightData(int32_t surfaceID)
{
    m_Surfaces.erase(surfaceID);
}

bool HeightMeshQuery::GetHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    float meshHeight = position.y, terrainHeight = position.y;
    const bool mesh = GetMeshHeight(position, meshHeight);
    const bool terrain = GetTerrainHeight(position, terrainHeight);
    if (mesh && terrain)
        position.y = std::fabs(position.y - meshHeight) < std::fabs(position.y - terrainHeight) ? meshHeight : terrainHeight;
    else if (mesh)
        position.y = meshHeight;
    else if (terrain)
        position.y = terrainHeight;
    else
        return false;
    return true;
}

bool HeightMeshQuery::GetMeshHeight(const Vector3f& p, float& outHeight) const
{
    // Minus infinity marks that nothing was found and lets the first triangle in, however low it
    // lies.
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [surfaceID, entry] : m_Surfaces)
    {
        (void)surfaceID;
        const float v = entry.voxelSize;
        const float top = p.y + entry.climb;
        for (const HeightMeshData& mesh : *entry.heightMeshes)
        {
            const Vector3f boundsMin = mesh.m_Bounds.m_Center - mesh.m_Bounds.m_Extent;
            const Vector3f boundsMax = mesh.m_Bounds.m_Center + mesh.m_Bounds.m_Extent;
            if (!Overlaps(boundsMin, boundsMax, p.x, p.z, v, best, top))
                continue;
            const size_t vertexCount = mesh.m_Vertices.size();
            const size_t triangleCount = mesh.m_Indices.size() / 3;
            auto probe = [&](int64_t triangle) {
                if (triangle < 0 || static_cast<size_t>(triangle) >= triangleCount)
                    return; // a node naming triangles the mesh does not have
                // The three indices are checked before a vertex is read, so a bad triple is
                // skipped and the rest of the mesh still counts.
                const int32_t* index = &mesh.m_Indices[static_cast<size_t>(triangle) * 3];
                for (int k = 0; k < 3; ++k)
                    if (index[k] < 0 || static_cast<size_t>(index[k]) >= vertexCount)
                        return;
                float h = 0.0f;
                // Both limits are strict: with p.y 10 and climb 1, heights of 9, 10.5 and 11 leave
                // 10.5. The highest corner decides, so a triangle that rises past top inside the
                // square is dropped whole.
                if (ProbeTriangleHeight(p, mesh.m_Vertices[size_t(index[0])], mesh.m_Vertices[size_t(index[1])],
                                        mesh.m_Vertices[size_t(index[2])], v, h) &&
                    best < h && h < top)
                    best = h;
            };
            if (mesh.m_Nodes.empty())
            {
                for (size_t t = 0; t < triangleCount; ++t)
                    probe(int64_t(t));
                continue;
            }
            const int64_t nodeCount = static_cast<int64_t>(mesh.m_Nodes.size());
            // Nodes are stored parent first, so a step of one enters an inner node's children or
            // leaves a leaf. A missed inner node jumps its subtree: an i of -5 at node 3 leads to
            // node 8. Each branch advances by at least one, so the loop ends.
            for (int64_t n = 0; n < nodeCount;)
            {
                const HeightMeshBVNode& node = mesh.m_Nodes[size_t(n)];
                const bool overlaps = Overlaps(node.min, node.max, p.x, p.z, v, best, top);
                if (overlaps && node.i >= 0)
                {
                    // Stored counts are not trusted past the triangles there are.
                    const int64_t end = std::min<int64_t>(int64_t(node.i) + node.n, int64_t(triangleCount));
                    for (int64_t t = node.i; t < end; ++t)
                        probe(t);
                    ++n;
                }
                else if (!overlaps && node.i < 0)
                    n += -int64_t(node.i);
                else
                    ++n;
            }
        }
    }
    if (best == -std::numeric_limits<float>::infinity())
    {
        outHeight = p.y;
        return false;
    }
    outHeight = best;
    return true;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& position, float& outHeight) const
{
    // Terrain heights come from a terrain service, and this build registers none.
    outHeight = position.y;
    return false;
}
