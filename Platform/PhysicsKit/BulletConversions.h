#pragma once
// Inside the kit: conversions between the kit's value types and Bullet's.
#include <LinearMath/btTransform.h>
#include "Platform/PhysicsKit/PxMath.h"

namespace physx::kit
{
inline btVector3 ToBullet(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline btTransform ToBullet(const PxTransform& t)
{
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBullet(t.p));
}

inline PxVec3 FromBullet(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}

inline PxTransform FromBullet(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(FromBullet(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}
} // namespace physx::kit
