/*
 * Builds the mesh in grid order: vertices row by row, then the box around them, then two triangles
 * per cell, with a leaf box gathered for each row as its indices are pushed. The index arithmetic
 * rests on the vertex order, so the vertex loops and the stride must change together.
 */
#include "DataBuilder/HeightMeshWriter.h"
#include <algorithm>

HeightMeshData WriteHeightMeshGrid(const HeightMeshGridDescription& d)
{
    HeightMeshData mesh;
    // Counts below 1 become 1, so there is at least one cell and m_Vertices[0] exists for the
    // bounds below.
    const int32_t columns = std::max(1, d.columns), rows = std::max(1, d.rows);
    auto height = [&](float x, float z) { return d.baseHeight + d.slopeX * x + d.slopeZ * z; };
    for (int32_t r = 0; r <= rows; ++r)
        for (int32_t c = 0; c <= columns; ++c)
        {
            const float x = d.origin.x + float(c) * d.cellSize, z = d.origin.z + float(r) * d.cellSize;
            mesh.m_Vertices.push_back(Vector3f(x, height(x, z), z));
        }
    Vector3f boundsMin = mesh.m_Vertices[0], boundsMax = mesh.m_Vertices[0];
    for (const Vector3f& v : mesh.m_Vertices)
    {
        boundsMin = Vector3f(std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z));
        boundsMax = Vector3f(std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z));
    }
    mesh.m_Bounds = AABB((boundsMin + boundsMax) * 0.5f, (boundsMax - boundsMin) * 0.5f);

    const int32_t stride = columns + 1;
    if (d.bvTree)
    {
        HeightMeshBVNode root;
        root.min = boundsMin;
        root.max = boundsMax;
        // With 4 rows this is -5: five nodes once the loop below has added its leaves.
        root.i = -(rows + 1); // the root and its leaves
        mesh.m_Nodes.push_back(root);
    }
    for (int32_t r = 0; r < rows; ++r)
    {
        HeightMeshBVNode leaf;
        // Taken before the row's triangles are pushed: with 4 columns, row 2 starts at triangle
        // 16.
        leaf.i = static_cast<int32_t>(mesh.m_Indices.size() / 3);
        leaf.n = 2 * columns;
        leaf.min = mesh.m_Vertices[size_t(r * stride)];
        leaf.max = leaf.min;
        for (int32_t c = 0; c < columns; ++c)
        {
            // With 4 columns the stride is 5, so row 1, column 2 gives a 7, b 8, e 12, f 13.
            const int32_t a = r * stride + c, b = a + 1, e = a + stride, f = e + 1;
            for (int32_t index : {a, e, b, b, e, f})
            {
                mesh.m_Indices.push_back(index);
                const Vector3f& v = mesh.m_Vertices[size_t(index)];
                leaf.min = Vector3f(std::min(leaf.min.x, v.x), std::min(leaf.min.y, v.y), std::min(leaf.min.z, v.z));
                leaf.max = Vector3f(std::max(leaf.max.x, v.x), std::max(leaf.max.y, v.y), std::max(leaf.max.z, v.z));
            }
        }
        if (d.bvTree)
            mesh.m_Nodes.push_back(leaf);
    }
    return mesh;
}
