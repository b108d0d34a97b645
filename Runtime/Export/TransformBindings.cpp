/*
 * Reads and changes engine transforms on behalf of script objects. Each body first turns its
 * script object into a Transform through Self, then makes one call on it. Vectors, quaternions and
 * matrices come in and go out through pointers, and a getter writes its result only after that
 * call has returned. Transforms handed back to script go through GetOrCreateScriptingWrapper, with
 * null standing for no transform.
 */
#include "Runtime/Export/TransformBindings.h"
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
// Every binding here relies on this returning a usable reference, so none of them checks self
// again. A script object without a native transform leaves by the throw, before the binding's call
// is made.
Transform& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Transform>(self).GetNativeObjectOrThrow();
}
} // namespace

void Transform_get_position_Injected(osk::Object* self, Vector3f* result)
{
    *result = Self(self).GetPosition();
}

void Transform_set_position_Injected(osk::Object* self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

void Transform_get_localPosition_Injected(osk::Object* self, Vector3f* result)
{
    *result = Self(self).GetLocalPosition();
}

void Transform_set_localPosition_Injected(osk::Object* self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}

void Transform_get_rotation_Injected(osk::Object* self, Quaternionf* result)
{
    *result = Self(self).GetRotation();
}

void Transform_set_rotation_Injected(osk::Object* self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}

void Transform_get_localRotation_Injected(osk::Object* self, Quaternionf* result)
{
    *result = Self(self).GetLocalRotation();
}

void Transform_set_localRotation_Injected(osk::Object* self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}

void Transform_get_localScale_Injected(osk::Object* self, Vector3f* result)
{
    *result = Self(self).GetLocalScale();
}

void Transform_set_localScale_Injected(osk::Object* self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

osk::Object* Transform_GetParent(osk::Object* self)
{
    Transform* parent = Self(self).GetParent();
    // A transform without a parent gives script a null; only a real parent is given a wrapper.
    return parent != nullptr ? Scripting::GetOrCreateScriptingWrapper(parent).Get() : nullptr;
}

void Transform_SetParent(osk::Object* self, osk::Object* parent, ScriptingBool worldPositionStays)
{
    // The new parent is unwrapped without the throwing call that Self uses, so a missing parent is
    // no error here and is left to SetParent.
    ScriptingObjectArgument<Transform> newParent(parent);
    Self(self).SetParent(newParent.GetNativeObject(), worldPositionStays != 0);
}

void Transform_get_worldToLocalMatrix_Injected(osk::Object* self, Matrix4x4f* result)
{
    *result = Self(self).GetWorldToLocalMatrix();
}

void Transform_get_localToWorldMatrix_Injected(osk::Object* self, Matrix4x4f* result)
{
    *result = Self(self).GetLocalToWorldMatrix();
}

void Transform_Internal_LookAt_Injected(osk::Object* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    // Self comes first, so a bad script object is reported before either vector is read. LookAt
    // then works on local copies of the target and the up direction.
    Transform& transform = Self(self);
    const Vector3f target = *worldPosition;
    const Vector3f up = *worldUp;
    transform.LookAt(target, up);
}

void Transform_InverseTransformDirection_Injected(osk::Object* self, const Vector3f* direction, Vector3f* result)
{
    *result = Self(self).InverseTransformDirection(*direction);
}

void Transform_TransformPoint_Injected(osk::Object* self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).TransformPoint(*position);
}

void Transform_InverseTransformPoint_Injected(osk::Object* self, const Vector3f* position, Vector3f* result)
{
    *result = Self(self).InverseTransformPoint(*position);
}

int32_t Transform_get_childCount(osk::Object* self)
{
    return Self(self).GetChildCount();
}

osk::Object* Transform_GetChild(osk::Object* self, int32_t index)
{
    Transform& transform = Self(self);
    // GetChild reports a failure by filling in this record rather than by throwing; a className
    // that is not null is the sign of it. The check must come before child is used, so that script
    // gets the exception instead of a plain null.
    ScriptingExceptionInfo exception;
    Transform* child = transform.GetChild(index, &exception);
    if (exception.className != nullptr)
        Scripting::RaiseException(Scripting::CreateExceptionFromInfo(exception));
    return child != nullptr ? Scripting::GetOrCreateScriptingWrapper(child).Get() : nullptr;
}
