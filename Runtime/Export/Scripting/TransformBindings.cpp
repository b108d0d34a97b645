/*
 * Moves poses, matrices, points and hierarchy links between script calls and native Transform
 * objects. Self turns the script object into a Transform reference or raises, and the functions
 * cast the untyped addresses to the math type they expect. Since an address carries neither type
 * nor size, each cast has to agree with the struct the script side passes: three floats for
 * Vector3f, four for Quaternionf, sixteen for Matrix4x4f. Transforms go back to script as
 * wrappers, which are created on demand.
 */
#include "Runtime/Export/Scripting/TransformBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingExceptionInfoConversion.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// GetNativeObjectOrThrow does not return for an object without a native counterpart, which is what
// makes the dereference valid.
Transform& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Transform>(self).GetNativeObjectOrThrow();
}
} // namespace

void Transform_get_position_Injected(osk::Object* self, void* resultAddress)
{
    // If Self raises, the assignment below is not reached and the caller's value keeps what it
    // held.
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    *result = Self(self).GetPosition();
}

void Transform_set_position_Injected(osk::Object* self, const void* valueAddress)
{
    const Vector3f* value = static_cast<const Vector3f*>(valueAddress);
    Self(self).SetPosition(*value);
}

void Transform_get_localPosition_Injected(osk::Object* self, void* resultAddress)
{
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    *result = Self(self).GetLocalPosition();
}

void Transform_set_localPosition_Injected(osk::Object* self, const void* valueAddress)
{
    const Vector3f* value = static_cast<const Vector3f*>(valueAddress);
    Self(self).SetLocalPosition(*value);
}

void Transform_get_rotation_Injected(osk::Object* self, void* resultAddress)
{
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    *result = Self(self).GetRotation();
}

void Transform_set_rotation_Injected(osk::Object* self, const void* valueAddress)
{
    const Quaternionf* value = static_cast<const Quaternionf*>(valueAddress);
    // The quaternion is forwarded as given; nothing is normalized at this level.
    Self(self).SetRotation(*value);
}

void Transform_get_localRotation_Injected(osk::Object* self, void* resultAddress)
{
    Quaternionf* result = static_cast<Quaternionf*>(resultAddress);
    *result = Self(self).GetLocalRotation();
}

void Transform_set_localRotation_Injected(osk::Object* self, const void* valueAddress)
{
    const Quaternionf* value = static_cast<const Quaternionf*>(valueAddress);
    Self(self).SetLocalRotation(*value);
}

void Transform_get_localScale_Injected(osk::Object* self, void* resultAddress)
{
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    *result = Self(self).GetLocalScale();
}

void Transform_set_localScale_Injected(osk::Object* self, const void* valueAddress)
{
    const Vector3f* value = static_cast<const Vector3f*>(valueAddress);
    Self(self).SetLocalScale(*value);
}

osk::Object* Transform_GetParent(osk::Object* self)
{
    Transform* parent = Self(self).GetParent();
    // A transform without a parent gives script a null, and no wrapper is requested for it.
    return parent != nullptr ? Scripting::GetOrCreateScriptingWrapper(parent).Get() : nullptr;
}

void Transform_SetParent(osk::Object* self, osk::Object* parent, ScriptingBool worldPositionStays)
{
    // The parent is read with GetNativeObject, not the throwing form, so a null parent reaches
    // SetParent as null while a null self still raises.
    ScriptingObjectArgument<Transform> newParent(parent);
    Self(self).SetParent(newParent.GetNativeObject(), worldPositionStays != 0);
}

void Transform_get_worldToLocalMatrix_Injected(osk::Object* self, void* resultAddress)
{
    // A whole matrix of sixteen floats is written here, so the caller has to provide room for all
    // of it.
    Matrix4x4f* result = static_cast<Matrix4x4f*>(resultAddress);
    *result = Self(self).GetWorldToLocalMatrix();
}

void Transform_get_localToWorldMatrix_Injected(osk::Object* self, void* resultAddress)
{
    Matrix4x4f* result = static_cast<Matrix4x4f*>(resultAddress);
    *result = Self(self).GetLocalToWorldMatrix();
}

void Transform_Internal_LookAt_Injected(osk::Object* self, const void* worldPositionAddress, const void* worldUpAddress)
{
    const Vector3f* worldPosition = static_cast<const Vector3f*>(worldPositionAddress);
    const Vector3f* worldUp = static_cast<const Vector3f*>(worldUpAddress);
    // Resolved before the vectors are read, so a missing transform raises first.
    Transform& transform = Self(self);
    // Copies both vectors out of the caller's memory, so LookAt works on values that stay the same
    // while it runs.
    const Vector3f target = *worldPosition;
    const Vector3f up = *worldUp;
    transform.LookAt(target, up);
}

void Transform_InverseTransformDirection_Injected(osk::Object* self, const void* directionAddress, void* resultAddress)
{
    // The converted vector is complete before it is assigned, so direction and result may share an
    // address.
    const Vector3f* direction = static_cast<const Vector3f*>(directionAddress);
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    *result = Self(self).InverseTransformDirection(*direction);
}

void Transform_TransformPoint_Injected(osk::Object* self, const void* positionAddress, void* resultAddress)
{
    const Vector3f* position = static_cast<const Vector3f*>(positionAddress);
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    *result = Self(self).TransformPoint(*position);
}

void Transform_InverseTransformPoint_Injected(osk::Object* self, const void* positionAddress, void* resultAddress)
{
    const Vector3f* position = static_cast<const Vector3f*>(positionAddress);
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    *result = Self(self).InverseTransformPoint(*position);
}

int32_t Transform_get_childCount(osk::Object* self)
{
    return Self(self).GetChildCount();
}

osk::Object* Transform_GetChild(osk::Object* self, int32_t index)
{
    Transform& transform = Self(self);
    // GetChild reports an error by filling in this record; a className that is still null means
    // there was none.
    ScriptingExceptionInfo exception;
    // The child may be used only after the record has been checked, because the pointer alone does
    // not tell a reported error from a plain null.
    Transform* child = transform.GetChild(index, &exception);
    if (exception.className != nullptr)
        Scripting::RaiseException(Scripting::CreateExceptionFromInfo(exception));
    return child != nullptr ? Scripting::GetOrCreateScriptingWrapper(child).Get() : nullptr;
}
