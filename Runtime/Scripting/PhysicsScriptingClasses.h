#pragma once
// The handles on the physics module's script classes ("TevraEngine.PhysicsModule.dll"): the
// collider types and the collision records that collision reporting creates for scripts.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_PHYSICS_SCRIPTING_CLASSES(X) \
    X(kRequiredClassEntry, "TevraEngine", "BoxCollider", nullptr, boxCollider) \
    X(kRequiredClassEntry, "TevraEngine", "CapsuleCollider", nullptr, capsuleCollider) \
    X(kRequiredClassEntry, "TevraEngine", "Collider", nullptr, collider) \
    X(kRequiredClassEntry, "TevraEngine", "Collision", nullptr, collision) \
    X(kOptionalClassEntry, "TevraEngine", "ContactPoint", nullptr, contactPoint) \
    X(kRequiredClassEntry, "TevraEngine", "ControllerColliderHit", nullptr, controllerColliderHit) \
    X(kRequiredClassEntry, "TevraEngine", "MeshCollider", nullptr, meshCollider) \
    X(kOptionalClassEntry, "TevraEngine", "RaycastHit", nullptr, raycastHit) \
    X(kRequiredClassEntry, "TevraEngine", "SphereCollider", nullptr, sphereCollider)
// clang-format on

struct PhysicsScriptingClasses
{
    TEVRA_PHYSICS_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
void CreatePhysicsScriptingClasses();
void DestroyPhysicsScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetPhysicsScriptingClassesTable();
