#pragma once
// The script Collision object a collision message hands to script behaviours, built from the
// step's contact-pair record for the party the record is being delivered to: the other party's
// body and collider wrappers, the impulse, the other party's velocity relative to the receiver's
// and the contact points (normals pointing towards the receiver, "this" collider first). With
// "m_ReuseCollisionCallbacks" one Collision object and one contact array serve every message.
#include "Runtime/Scripting/ScriptingTypes.h"

struct PhysicsContactPair;

// Null when the physics script classes are not loaded.
ScriptingObjectPtr CreateCollisionObject(const PhysicsContactPair& pair);
// Lets the kept Collision object and contact array go (before the script domain unloads).
void ReleaseReusedCollisionObjects();
