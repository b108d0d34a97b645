/*
 * Answers questions about the attributes of a behaviour class by walking from the given class
 * towards its base classes. The walks share the Walk helper, which supplies their end condition.
 * They differ in whether the first or the last match wins, and in whether inherited attributes are
 * counted by the look-up or found by the walk itself. The execution order needs no walk, as one
 * look-up covers the inherited attributes.
 */
#include "ScriptApi/CoreModule/AttributeHelperEngine.h"
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BehaviourAttributes.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace TevraEngine
{
namespace
{
// The next class of a walk up the hierarchy; null at ScriptBehaviour and at the root.
osk::Class* Walk(osk::Class* klass)
{
    // A null class and ScriptBehaviour both give null, so the loops need a single end test and may
    // pass a root's null parent straight in.
    return klass != nullptr && klass != ScriptBehaviour::GetClass() ? klass : nullptr;
}

osk::Class* TypeArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().type, 1);
}

osk::Object* TypeOf(osk::Class* klass)
{
    return klass != nullptr ? static_cast<osk::Object*>(osk::GetTypeObject(klass)) : nullptr;
}

} // namespace

osk::Object* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(osk::Object* type)
{
    osk::Class* result = nullptr;
    for (osk::Class* klass = Walk(ClassFromTypeObject(type)); klass != nullptr; klass = Walk(klass->parent))
    {
        // Each match overwrites the one before, so the last one, nearest to ScriptBehaviour, wins.
        // For C derived from B derived from A, with the attribute on A alone, all three match
        // through inheritance and A is returned.
        if (osk::IsAttributeDefined(klass, GetDisallowMultipleComponentClass(), true))
            result = klass;
    }
    return TypeOf(result);
}

osk::Array* AttributeHelperEngine::GetRequiredComponents(osk::Object* type)
{
    // Classes, not their type objects, are collected: the list is native memory, which the
    // collector does not scan; every class keeps its type object for the process anyway.
    std::vector<osk::Class*> list;
    bool found = false;
    for (osk::Class* klass = Walk(ClassFromTypeObject(type)); klass != nullptr;)
    {
        // Inherited attributes are left out because the walk visits the parents itself; counting
        // them here would list a parent's requirements once more for every class below it.
        osk::Array* attributes = osk::GetCustomAttributes(klass, RequireComponent::GetClass(), false);
        // The parent is kept as it is, not passed through Walk, because the comparison below needs
        // to see ScriptBehaviour, which Walk would turn into null.
        osk::Class* parent = klass->parent;
        for (uintptr_t i = 0; i < attributes->length; ++i)
        {
            RequireComponent* attribute = static_cast<RequireComponent*>(osk::GetArrayElement(attributes, i));
            // The short form applies only if no more derived class has contributed an attribute,
            // as those types would otherwise be lost. A single attribute naming only A on such a
            // class returns A, null, null, whereas two attributes naming A and then B and C go
            // through the list and return A, B, C.
            if (!found && attributes->length == 1 && parent == ScriptBehaviour::GetClass())
            {
                osk::Array* types = osk::NewArray(osk::Corlib().type, 3);
                osk::SetArrayElement(types, 0, attribute->m_Type0);
                osk::SetArrayElement(types, 1, attribute->m_Type1);
                osk::SetArrayElement(types, 2, attribute->m_Type2);
                return types;
            }
            // Set even if all three types are null, in which case the result is an empty array and
            // not null.
            found = true;
            for (osk::ReflectionType* required :
                 {attribute->m_Type0.Get(), attribute->m_Type1.Get(), attribute->m_Type2.Get()})
            {
                // Repeated types are kept: a type required by both a class and its parent appears
                // twice.
                if (required != nullptr)
                    list.push_back(required->klass);
            }
        }
        klass = Walk(parent);
    }
    if (!found)
        return nullptr;
    osk::Array* types = osk::NewArray(osk::Corlib().type, static_cast<int64_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        osk::SetArrayElement(types, static_cast<int64_t>(i), TypeOf(list[i]));
    return types;
}

int32_t AttributeHelperEngine::CheckIsEditorScript(osk::Object* type)
{
    for (osk::Class* klass = Walk(ClassFromTypeObject(type)); klass != nullptr; klass = Walk(klass->parent))
    {
        const int32_t mode = ExecutionModeOf(TypeOf(klass));
        // The most derived class with a mode decides, even against a higher mode further up:
        // ExecuteInEditMode on the class and ExecuteAlways on its parent give 1.
        if (mode > 0)
            return mode;
    }
    return 0;
}

int32_t AttributeHelperEngine::ExecutionModeOf(osk::Object* type)
{
    osk::Class* klass = ClassFromTypeObject(NullChecked(type));
    // Tested first so that a class carrying both attributes gives 2.
    if (osk::IsAttributeDefined(klass, GetExecuteAlwaysClass(), false))
        return 2;
    if (osk::IsAttributeDefined(klass, GetExecuteInEditModeClass(), false))
        return 1;
    return 0;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(osk::Object* type)
{
    DefaultExecutionOrder* attribute = FirstAttributeOf<DefaultExecutionOrder>(type);
    return attribute != nullptr ? DefaultExecutionOrder::get_order(attribute) : 0;
}

OSK_DEFINE_CLASS(AttributeHelperEngine, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::Param;
    // The C++ signatures use plain object references, so the script type has to be named for
    // results and parameters.
    const auto type = osk::TypeIs(osk::TypeClass);
    d.StaticClass();
    OSK_METHOD(GetParentTypeDisallowingMultipleInclusion, kPrivate, type, Param("type", osk::TypeClass));
    OSK_METHOD(GetRequiredComponents, kPrivate, osk::TypeIs(&TypeArrayClass), Param("klass", osk::TypeClass));
    OSK_METHOD(CheckIsEditorScript, kPrivate, Param("klass", osk::TypeClass));
    OSK_METHOD(ExecutionModeOf, kPrivate, Param("klass", osk::TypeClass));
    OSK_METHOD(GetDefaultExecutionOrderFor, kPrivate, Param("klass", osk::TypeClass));
    OSK_GENERIC_METHOD(FirstAttributeOf, osk::Object*(osk::ReflectionType*), kPrivate, "klass");
}
} // namespace TevraEngine
