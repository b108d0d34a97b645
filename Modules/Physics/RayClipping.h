#pragma once
// Rays of the largest float's length cannot be carried through the kit's single-precision tests:
// before the kit sees a ray, its length is cut where it leaves the box of what it can hit (grown
// by a unit). Distances along the unit direction stay measured from the origin, so hits need no
// conversion. A maximum distance of infinity counts as the largest float.
#include "Platform/PhysicsKit/PxMath.h"
#include "Runtime/Math/Vector3.h"

// The clipped distance in `distance`; false when the ray cannot hit anything in the box (it
// misses the box, or its distance is negative or NaN).
bool ClipRayToBounds(const physx::PxBounds3& bounds, const Vector3f& origin, const Vector3f& direction,
                     float& distance);
