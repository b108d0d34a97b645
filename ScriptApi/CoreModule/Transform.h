#pragma once
// TevraEngine.Transform: the position, rotation and scale of a game object and its place in the
// hierarchy. Adds no field: every value is read from or written to the native transform through
// the object's native pointer on each call.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Transform : Component
{
    OSK_CLASS(Component);

    // Position, rotation and scale, in the parent's space and in world space.
    static Vector3 get_position(Transform* self);
    static void set_position(Transform* self, Vector3 value);
    static Vector3 get_localPosition(Transform* self);
    static void set_localPosition(Transform* self, Vector3 value);
    static Quaternion get_rotation(Transform* self);
    static void set_rotation(Transform* self, Quaternion value);
    static Quaternion get_localRotation(Transform* self);
    static void set_localRotation(Transform* self, Quaternion value);
    static Vector3 get_localScale(Transform* self);
    static void set_localScale(Transform* self, Vector3 value);
    static Matrix4x4 get_worldToLocalMatrix(Transform* self);
    static Matrix4x4 get_localToWorldMatrix(Transform* self);
    static Vector3 get_right(Transform* self);
    static Vector3 get_up(Transform* self);
    static void set_up(Transform* self, Vector3 value);
    static Vector3 get_forward(Transform* self);
    static void set_forward(Transform* self, Vector3 value);
    // relativeTo 1 turns about the transform's own axes, any other value about the world's.
    static void Rotate(Transform* self, Vector3 eulers, int32_t relativeTo);
    static void Rotate(Transform* self, Vector3 eulers);
    static void Internal_LookAt(Transform* self, Vector3 worldPosition, Vector3 worldUp);
    static void LookAt(Transform* self, Vector3 worldPosition);
    static Vector3 InverseTransformDirection(Transform* self, Vector3 direction);
    static Vector3 TransformPoint(Transform* self, Vector3 position);
    static Vector3 InverseTransformPoint(Transform* self, Vector3 position);

    static Transform* get_parent(Transform* self);
    static void set_parent(Transform* self, Transform* value);
    // The internal parent property: the parent link without the reparenting warning.
    static Transform* get_parentInternal(Transform* self);
    static void set_parentInternal(Transform* self, Transform* value);
    static Transform* GetParent(Transform* self);
    static void SetParent(Transform* self, Transform* parent);
    static void SetParent(Transform* self, Transform* parent, bool worldPositionStays);
    static int32_t get_childCount(Transform* self);
    static Transform* GetChild(Transform* self, int32_t index);
    static osk::Object* GetEnumerator(Transform* self);
};

// TevraEngine.Transform.Enumerator: walks the children of a transform by index, reading the
// child count on every step, so that a child added during the walk is reached.
struct TransformEnumerator : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<Transform> outer;
    int32_t currentIndex; // -1 before the first step

    static TransformEnumerator* New(Transform* outer);
    static bool MoveNext(TransformEnumerator* self);
    static osk::Object* get_Current(TransformEnumerator* self);
    static void Reset(TransformEnumerator* self);
};
} // namespace TevraEngine
