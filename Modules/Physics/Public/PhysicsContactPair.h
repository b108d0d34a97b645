#pragma once
// The record a collision message ("OnCollisionEnter", "OnCollisionStay", "OnCollisionExit")
// carries: one touching pair of colliders as the step saw it. The same record goes to both
// parties; while it is delivered to the second one, secondParty is 1 (the receiver then reads A
// and B the other way round). Valid only during the message.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class Rigidbody;

struct PhysicsContactPoint
{
    Collider* colliderA;
    Collider* colliderB;
    Vector3f point;
    Vector3f normal; // from B towards A
    float separation;
};

struct PhysicsContactPair
{
    uint32_t events = 0; // 4 touch found, 8 touch persists, 16 touch lost
    uint8_t secondParty = 0;
    Rigidbody* bodyA = nullptr; // null for a static collider
    Rigidbody* bodyB = nullptr;
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    Vector3f impulse{0.0f, 0.0f, 0.0f};          // the sum over the contact points
    Vector3f relativeVelocity{0.0f, 0.0f, 0.0f}; // A's linear velocity minus B's
    dynamic_array<PhysicsContactPoint> contacts{kMemPhysics};
};
