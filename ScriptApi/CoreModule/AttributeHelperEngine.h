#pragma once
// TevraEngine.AttributeHelperEngine: what the engine may ask script code about the attributes of
// a behaviour class, over the class library's reflection. Every walk up a class hierarchy stops
// at TevraEngine.ScriptBehaviour (not examined) or at the root.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
struct AttributeHelperEngine : osk::Object
{
    OSK_CLASS(osk::Object);
    // The class of the hierarchy closest to ScriptBehaviour that carries DisallowMultipleComponent
    // (inherited attributes count), or null.
    static osk::Object* GetParentTypeDisallowingMultipleInclusion(osk::Object* type);
    // The types of the RequireComponent attributes declared along the hierarchy, most derived
    // class first, nulls left out; null when there is none. A class directly below
    // ScriptBehaviour whose one attribute comes first gives that attribute's three types as they
    // are, nulls included.
    static osk::Array* GetRequiredComponents(osk::Object* type);
    // The first mode above 0 of ExecutionModeOf along the hierarchy, or 0.
    static int32_t CheckIsEditorScript(osk::Object* type);
    // 2 when the class itself carries ExecuteAlways, else 1 when it carries ExecuteInEditMode,
    // else 0.
    static int32_t ExecutionModeOf(osk::Object* type);
    // The order of the class's DefaultExecutionOrder (inherited ones count), or 0.
    static int32_t GetDefaultExecutionOrderFor(osk::Object* type);
    // The first attribute of class T on the type, inherited ones included, or null; a null type
    // raises NullReferenceException.
    template <class T>
    static T* FirstAttributeOf(osk::Object* type);
};

template <class T>
T* AttributeHelperEngine::FirstAttributeOf(osk::Object* type)
{
    osk::Class* klass = ClassFromTypeObject(NullChecked(type));
    osk::Array* attributes = osk::GetCustomAttributes(klass, T::GetClass(), true);
    if (attributes->length == 0)
        return nullptr;
    return StrictCast<T>(osk::GetArrayElement(attributes, 0));
}
} // namespace TevraEngine
