#pragma once
// TevraEngine.Transform: the position, rotation and scale of a game object and its place in the
// hierarchy. Adds no field: every value is read from or written to the native transform through
// the object's native pointer on each call.
#include <cstdint>
#include "ScriptApi/CoreModule/Component.h"

namespace TevraEngine
{
struct Transform : Component
{
    static osk::Class* GetClass();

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
OSK_SCRIPT_CLASS(Transform);

// TevraEngine.Transform.Enumerator: walks the children of a transform by index, reading the
// child count on every step, so that a child added during the walk is reached.
struct TransformEnumerator : osk::Object
{
    Transform* outer;
    int32_t currentIndex; // -1 before the first step

    static osk::Class* GetClass();
    static TransformEnumerator* New(Transform* outer);
    static bool MoveNext(TransformEnumerator* self);
    static osk::Object* get_Current(TransformEnumerator* self);
    static void Reset(TransformEnumerator* self);
};
OSK_SCRIPT_CLASS(TransformEnumerator);
} // namespace TevraEngine
