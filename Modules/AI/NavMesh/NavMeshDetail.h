#pragma once
// Heights on a polygon's detail surface, in its tile's space.
#include <cstdint>

struct NavMeshTile;
struct Vector3f;

// Vertex `index` of one of the polygon's detail triangles: a polygon vertex below the polygon's
// vertex count, a detail vertex above.
const Vector3f& DetailVertex(const NavMeshTile& tile, int polyIndex, uint16_t index);

// Height of the first detail triangle under pos; off the triangles, the height along the
// nearest triangle edge. A polygon without detail triangles answers from its own vertices.
float DetailHeightAt(const NavMeshTile& tile, int polyIndex, const Vector3f& pos);
