#pragma once
// Four-lane quaternion-to-Euler conversion for batched jobs: polynomial arctangent and
// refined reciprocal estimates instead of library trigonometry.
#include <xmmintrin.h>

struct Quaternionf;
struct Vector3f;

// q holds (x, y, z, w). The result lanes are the x, y and z angles in radians; the fourth
// lane carries no meaning. Near gimbal lock the last-applied axis gets 0 and the
// first-applied one the remaining rotation. An order outside 0..5 yields four zeros.
__m128 QuaternionToEuler4(__m128 q, int order);

// The same for a quaternion value.
Vector3f QuaternionToEuler4(const Quaternionf& q, int order);
