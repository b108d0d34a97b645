#pragma once
// Transform edits reach the kit in batches: colliders and bodies register their game object's
// transform with the physics change systems while they have kit objects, and SyncTransforms
// hands each changed transform's position, rotation and scale to them (the step runs it first;
// readers of kit poses run it when automatic synchronisation is on).
//
//   transform->SetPosition(p);          // nothing reaches the kit yet
//   SyncTransformsIfAutoSync();         // now the collider's actor is there
//
// Main thread only.
#include <cstdint>

class GameObject;
struct TransformAccess;

// Watches the game object's transform exactly while one of its colliders has a shape or its
// body has an actor in a scene; colliders and bodies call it whenever that may change.
void UpdatePhysicsTransformInterest(GameObject& gameObject);
// Pushes every pending transform change of bodies and colliders into the kit.
void SyncTransforms();
// SyncTransforms when the physics manager's automatic synchronisation is on.
void SyncTransformsIfAutoSync();
// Re-parented transforms: a collider whose nearest body changed moves its shape to the new body's
// actor or to a static actor of its own (the collider hierarchy system's callback).
void OnColliderHierarchyChanged(const TransformAccess* transforms, uint32_t count);
