/*
 * Plain value types that default to neutral values and compare exactly, component by component,
 * with no tolerance.
 */
#pragma once
// The kit's value types: vectors, quaternions, rigid transforms and boxes.

namespace physx
{
struct PxVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    PxVec3() = default;
    PxVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    bool operator==(const PxVec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PxQuat
{
    // The default is the identity rotation, so a default PxTransform changes nothing.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    PxQuat() = default;
    PxQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, not rotations: q and -q turn alike but are unequal.
    bool operator==(const PxQuat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct PxTransform
{
    PxVec3 p;
    PxQuat q;
    PxTransform() = default;
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : p(position), q(rotation) {}
    bool operator==(const PxTransform& o) const { return p == o.p && q == o.q; }
};

// By default both corners are the origin, which is a point there and not an empty box.
struct PxBounds3
{
    PxVec3 minimum, maximum;
};
} // namespace physx
