#pragma once
// Which registered reflection probes a camera sees: the candidates are the probes whose scene
// handle shares a bit with the camera's scene culling mask (a probe without a scene, -1, is
// always one); each candidate's box is tested against the camera's planes taken into the
// probe's space. Every candidate is listed, in probe order, with its visible flag.
//
//   dynamic_array<CulledReflectionProbe> culled(kMemTempJobAlloc);
//   CullReflectionProbesForCamera(planes, 6, sceneMask, *GetReflectionProbes(), culled);
//
// Takes the probe data mutex while it reads the manager's arrays.
#include <cstdint>
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeSelection.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Plane.h"

class ReflectionProbes;

// The plane (n, d) in the space of a probe whose scale-free world matrix has rotation R and
// position P.
Plane TransformPlaneToReflectionProbeSpace(const Plane& plane, const Matrix4x4f& probeWorld);

void CullReflectionProbesForCamera(const Plane* planes, int planeCount, uint64_t sceneCullingMask,
                                   const ReflectionProbes& probes, dynamic_array<CulledReflectionProbe>& out);
