#pragma once
// TevraEngine.ScriptableObject: the base of data objects whose class is written in script. Each
// instance is bound to a native scripted object without a game object. CreateInstance makes the
// native object first and binds a new instance to it; a script that writes "new" on the class
// gets its native object from the constructor, with a warning.
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct ScriptableObject : Object
{
    OSK_CLASS(Object);

    // The base object constructor, then the engine binds the instance unless it is bound already.
    static void Ctor(ScriptableObject* self);
    // A new reset and awakened instance of the class of the type; null when it cannot be made.
    static ScriptableObject* CreateInstance(osk::Object* type);
    // The same for the class T; raises InvalidCastException when the instance is no T.
    template <class T>
    static T* CreateInstance();

    // The bare externs of the engine's calls.
    static void CreateScriptableObject(ScriptableObject* self);
    static ScriptableObject* CreateScriptableObjectInstanceFromType(osk::Object* type, bool applyDefaultsAndReset);
};
static_assert(sizeof(ScriptableObject) == sizeof(Object), "ScriptableObject adds no field");

template <class T>
T* ScriptableObject::CreateInstance()
{
    return StrictCast<T>(CreateInstance(TypeObjectFromHandle(T::GetClass())));
}
} // namespace TevraEngine
