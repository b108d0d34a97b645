#pragma once
// The account `DataBuilder inspect` gives of a stored mesh, read by the engine's own reader:
// its vertices with their channels, sub-meshes, index format, bounds, compression and where its
// vertex bytes lie.
//
//   mesh: 24 vertices; channels vertices Float x3, normals Float x3, uv Float x2
//     1 sub-mesh, 16-bit indices; sub-mesh 0: triangles, 36 indices, base vertex 0
//     bounds centre (0, 0, 0) extent (0.5, 0.5, 0.5); compression 0; readable; vertex data inside
#include <cstddef>
#include <cstdint>
#include <string>

class Mesh;
class TypeTree;

// The account of the mesh whose bytes follow the tree (the engine's refusal, logged, when it
// does not read them).
std::string DescribeStoredMesh(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian);
std::string DescribeMesh(const Mesh& mesh);
