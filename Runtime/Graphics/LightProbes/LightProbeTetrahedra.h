#pragma once
// Finding the light probes around a position: the space between probe positions is cut into
// tetrahedra, and the hull of the probe set is extended outwards by outer cells of three probes.
// The lookup walks from a remembered cell towards the position and answers the four weights of
// the cell's probes; the caller keeps the cell for its next lookup, so a renderer that moves a
// little takes a step or two.
//
//   int cell = renderer.lastProbeCell;     // -1 the first time
//   float weights[4];
//   FindLightProbeTetrahedron(probes, position, cell, weights);
#include <cstdint>
#include "Runtime/Math/Vector3.h"

struct LightProbeTetrahedron
{
    // Probe indices; a negative fourth one marks an outer cell (-1 cubic, other values quadratic).
    int32_t indices[4];
    // neighbors[k] lies opposite probe k.
    int32_t neighbors[4];
    // Inner tetrahedron: M[0..8] maps (position - probe 3) to the first three weights, weight i
    // being d.x * M[i] + d.y * M[3 + i] + d.z * M[6 + i]. Outer cell: the polynomial's
    // coefficient vectors (f0, f3, f6), (f1, f4, f7), (f2, f5, f8) and constants f9, f10, f11.
    float matrix[12];
};

// What the lookup reads of the probe set (owned by lighting): hull normals are one per probe
// position.
struct LightProbeTetrahedraView
{
    const LightProbeTetrahedron* tetrahedra = nullptr;
    int32_t tetrahedronCount = 0;
    const Vector3f* positions = nullptr;
    const Vector3f* hullNormals = nullptr;
    int32_t positionCount = 0;
};

// Walks from inOutTetrahedron (restarted at 0 when outside the set) to the cell holding the
// position, at most one step per tetrahedron, stopping early when the walk bounces between two
// cells; writes the last cell's weights and leaves its index in inOutTetrahedron. An empty set
// writes zero weights and -1. Probe and neighbour indices that name nothing end the walk where it
// is; nothing outside the arrays is read.
void FindLightProbeTetrahedron(const LightProbeTetrahedraView& probes, const Vector3f& position,
                               int32_t& inOutTetrahedron, float outWeights[4]);
