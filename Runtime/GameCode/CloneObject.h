#pragma once
// Object cloning: a copy of a whole game object with its descendants and all their components,
// or of a single object outside any scene (a material, a detached component). Cloning a
// component clones its game object's whole subtree and answers the component's copy.
//
//   GameObject* enemy = ...;                                      // named "Enemy"
//   Object* copy = CloneObject(enemy);                            // "Enemy(Clone)", awake
//   Object* placed = CloneObject(enemy, Vector3f(0, 0, 5), Quaternionf::identity());
//
// Three stages: the empty objects and the copied transform hierarchy are produced under the
// object-table lock; every other object's stored state is copied through an in-memory stream,
// references to objects of the cloned set being rewritten to their clones (references to
// anything else are kept); then everything is awoken (mode 4) with its hide flags cleared.
//
// Main thread only.
#include <cstdint>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/RemapFunctorTempRemapTable.h"

class Object;
class Transform;

// Clones the object; the clone (named after the source with "(Clone)" appended) is awake.
// Null for a null source, or when the clone did not survive its awakening.
Object* CloneObject(Object* source);
// The same, with the clone's transform (a game object's own, a component's owner's) placed at
// the world position and rotation before the clone is awoken.
Object* CloneObject(Object* source, const Vector3f& position, const Quaternionf& rotation);

// --- The stages, for the script bindings and tests ---
// Produces the clones (under parent when one is given and the source lives in a game object),
// copies their state and rewrites their references; the remap list ends up sorted by source
// ID. Answers the source's clone, not yet renamed or awoken.
Object* CloneObjectImpl(Object* source, Transform* parent, TempRemapTable& remap);
// Produces an empty clone of every object that cloning the source copies and records the
// (source ID, clone ID) pairs, sorted by source ID at the end.
void CollectAndProduceClonedObjects(Object& source, Transform* parent, TempRemapTable& remap);
// Produces the game objects and components of the subtree at root and their transform storage
// (a new hierarchy, or free slots of parent's); answers the new root transform, or null when
// the storage could not be had. The caller holds the object-table lock.
Transform* CloneGameObjectHierarchy(Transform& root, Transform* parent, TempRemapTable& remap);
// A new, registered, empty object of the source's class (the caller holds the object-table
// lock).
Object* ProduceClonedObject(Object& source);
// Clears the hide flags of every clone of the list and awakes them all (mode 4) in class
// order. Answers the clone when it still exists (for a transform, its game object's current
// transform), else null.
Object* AwakeClonedObjects(Object* clone, const TempRemapTable& remap);

// The scripting host's part of cloning an object that hosts a script: the clone's script
// instance reference is made from the source's. Until the host installs it, nothing is done.
typedef void (*CopyScriptInstanceReferenceForCloneFunction)(Object& source, Object& clone);
void SetCopyScriptInstanceReferenceForClone(CopyScriptInstanceReferenceForCloneFunction function);
