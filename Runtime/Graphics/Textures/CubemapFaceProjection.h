#pragma once
// Projects one face of an environment cube into an order-2 spherical-harmonics probe: each texel
// is weighted by the solid angle it covers and the face's share (a sixth of the sphere) is added
// in, so that six calls give the projection of the whole environment.
//
//   SphericalHarmonicsL2 probe; probe.SetZero();
//   for (int face = 0; face < 6; ++face)
//       ProjectCubemapFaceToSH(probe, faces[face], face, axisU[face], axisV[face], centre[face], false);
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

class ImageReference;

// The face is ARGB32 or ARGBFloat (other formats leave the probe unchanged) and square; texel
// (column j, row i) looks along centre + u axisU + v axisV with u, v the texel centres in
// -1..1. Faces that are not square or have no texels are refused with an error. faceIndex is
// not used.
void ProjectCubemapFaceToSH(SphericalHarmonicsL2& probe, const ImageReference& face, int faceIndex,
                            const Vector3f& axisU, const Vector3f& axisV, const Vector3f& centre,
                            bool convertSRGBToLinear);
