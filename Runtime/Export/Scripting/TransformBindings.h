/*
 * Declares functions whose first argument is the script Transform object. Simple results are
 * returned directly, while vectors, quaternions and matrices are written through an untyped result
 * address. The caller owns that memory and must provide room for the whole value, since the
 * signature states neither type nor size.
 */
#pragma once
// Internal-call bodies of TevraEngine.Transform: world and local pose, matrices, point and
// direction conversion, look-at, parent and children. Value types cross by address: setters read
// the script's value, "_Injected" getters write it in full.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

void Transform_get_position_Injected(osk::Object* self, void* result);
void Transform_set_position_Injected(osk::Object* self, const void* value);
void Transform_get_localPosition_Injected(osk::Object* self, void* result);
void Transform_set_localPosition_Injected(osk::Object* self, const void* value);
// Rotations cross as quaternions of four floats, not as three angles.
void Transform_get_rotation_Injected(osk::Object* self, void* result);
void Transform_set_rotation_Injected(osk::Object* self, const void* value);
void Transform_get_localRotation_Injected(osk::Object* self, void* result);
void Transform_set_localRotation_Injected(osk::Object* self, const void* value);
void Transform_get_localScale_Injected(osk::Object* self, void* result);
void Transform_set_localScale_Injected(osk::Object* self, const void* value);
osk::Object* Transform_GetParent(osk::Object* self);
// Null is accepted for parent but not for self; a nonzero worldPositionStays is read as true.
void Transform_SetParent(osk::Object* self, osk::Object* parent, ScriptingBool worldPositionStays);
void Transform_get_worldToLocalMatrix_Injected(osk::Object* self, void* result);
void Transform_get_localToWorldMatrix_Injected(osk::Object* self, void* result);
void Transform_Internal_LookAt_Injected(osk::Object* self, const void* worldPosition, const void* worldUp);
void Transform_InverseTransformDirection_Injected(osk::Object* self, const void* direction, void* result);
void Transform_TransformPoint_Injected(osk::Object* self, const void* position, void* result);
void Transform_InverseTransformPoint_Injected(osk::Object* self, const void* position, void* result);
int32_t Transform_get_childCount(osk::Object* self);
// The child comes back as its script wrapper, and an error reported for the index is raised as a
// script exception.
osk::Object* Transform_GetChild(osk::Object* self, int32_t index);
