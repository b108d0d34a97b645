#pragma once
// Heights on a polygon's detail surface, in its tile's space.
struct NavMeshTile;
struct Vector3f;

// Height of the first detail triangle under pos; off the triangles, the height along the
// nearest triangle edge; the largest float when the polygon has no detail triangles.
float DetailHeightAt(const NavMeshTile& tile, int polyIndex, const Vector3f& pos);
