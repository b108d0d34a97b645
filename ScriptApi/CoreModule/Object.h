#pragma once
// TevraEngine.Object: the script-side root of every engine object. Its one field is the native
// object's address; an engine object is alive for script code exactly while that address is not
// zero, and the equality operators below are how script code tests engine objects for null, so
// a destroyed object equals null while the script reference itself stays valid.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Object : osk::Object
{
    // The native object's address: zero until the engine binds the object, zero again once the
    // native object is destroyed.
    intptr_t m_CachedPtr;

    // Byte offset of the instance ID inside the native object; -1 until first asked for.
    static int32_t OffsetOfInstanceIDInCPlusPlusObject;

    OSK_CLASS(osk::Object);
    static void ClassConstructor();
    static void Ctor(Object* self);

    static int32_t GetInstanceID(Object* self);
    static intptr_t GetCachedPtr(Object* self);
    static bool HasNativeObject(Object* self);
    static bool CompareObjects(Object* left, Object* right);
    static bool op_Equality(Object* left, Object* right);
    static bool op_Inequality(Object* left, Object* right);
    static bool op_Implicit(Object* exists);
    static bool Equals(Object* self, osk::Object* other);
    static int32_t GetHashCode(Object* self);
    static osk::String* get_name(Object* self);
    static void set_name(Object* self, osk::String* value);
    static void set_hideFlags(Object* self, int32_t value);
    static osk::String* ToString(Object* self);
    static void Destroy(Object* object);
    static void Destroy(Object* object, float t);
    static void DestroyImmediate(Object* object);
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets);
    static void DontDestroyOnLoad(Object* target);
    static osk::Array* FindObjectsOfType(osk::Object* type);
    static Object* FindObjectOfType(osk::Object* type);
    static Object* FindObjectFromInstanceID(int32_t instanceID);
    static Object* Internal_CloneSingle(Object* data);
    static Object* Internal_InstantiateSingle(Object* data, Vector3 pos, Quaternion rot);
    // A clone placed at the position and rotation; as the generic form, and scriptable objects
    // (which have no place in a scene) are refused.
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);

    // A clone of the source with everything below it; raises ArgumentException for a null
    // source, InvalidCastException for a clone that is not a T, TevraException for a clone
    // destroyed during its creation.
    template <class T>
    static T* Instantiate(T* original);
    template <class T>
    static T* Instantiate(T* original, Vector3 position, Quaternion rotation);
    template <class T>
    static T* FindObjectOfType();

    // The bare externs of the engine's calls.
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
    static osk::String* GetName(Object* object);
    static void SetName(Object* object, osk::String* name);
    static osk::String* ToString_Extern(Object* object);

private:
    static void CheckInstantiateSource(Object* original);
    static void CheckClone(Object* clone);
};
static_assert(sizeof(Object) == 24, "m_CachedPtr is the one field, right after the header");

template <class T>
T* Object::Instantiate(T* original)
{
    CheckInstantiateSource(original);
    T* clone = StrictCast<T>(Internal_CloneSingle(original));
    CheckClone(clone);
    return clone;
}

template <class T>
T* Object::Instantiate(T* original, Vector3 position, Quaternion rotation)
{
    return StrictCast<T>(Instantiate(static_cast<Object*>(original), position, rotation));
}

template <class T>
T* Object::FindObjectOfType()
{
    return ConditionalCast<T>(FindObjectOfType(TypeObjectFromHandle(T::GetClass())));
}
} // namespace TevraEngine
