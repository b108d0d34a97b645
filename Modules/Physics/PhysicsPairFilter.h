#pragma once
// The pair filter every physics scene is made with: the kit calls it on its step threads for
// each new pair of shapes. It reads the colliders' filter data:
//   word 0: bits 0-7 the game-object layer, bits 8 and up the pair flags the shape asks for;
//   words 1 and 3: the low and high halves of the owning collider's address;
//   word 2: bit 0 static actor, bit 1 dynamic actor, bits 2-3 the body's continuous-detection
//           mode (4: against static actors, 12: against static and dynamic ones), bit 4
//           detect-collisions off, bit 5 triangle-mesh or height-field geometry.
// A pair is suppressed when either shape has detect-collisions off, both are mesh geometry, or
// the layer matrix ignores the two layers (the colliders' own ignore lists join this test with
// the colliders); otherwise its flags are the requested ones plus
// touch reports (triggers) or solved contacts, and continuous detection when a body asks for it
// against the other shape's kind of actor.
#include "Platform/PhysicsKit/PxFiltering.h"

namespace physicsfilter
{
constexpr uint32_t kStaticActor = 0x1;
constexpr uint32_t kDynamicActor = 0x2;
constexpr uint32_t kContinuousAgainstStatic = 0x4;
constexpr uint32_t kContinuousAgainstAll = 0xC;
constexpr uint32_t kDetectCollisionsOff = 0x10;
constexpr uint32_t kMeshGeometry = 0x20;
} // namespace physicsfilter

physx::PxFilterFlags PhysicsPairFilter(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData data0,
                                       physx::PxFilterObjectAttributes attributes1, physx::PxFilterData data1,
                                       physx::PxPairFlags& pairFlags, const void* constantBlock,
                                       uint32_t constantBlockSize);
