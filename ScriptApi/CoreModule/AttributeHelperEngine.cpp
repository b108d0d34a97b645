#include "ScriptApi/CoreModule/AttributeHelperEngine.h"
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BehaviourAttributes.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
// The next class of a walk up the hierarchy; null at ScriptBehaviour and at the root.
osk::Class* Walk(osk::Class* klass)
{
    return klass != nullptr && klass != ScriptBehaviour::GetClass() ? klass : nullptr;
}

osk::Object* TypeOf(osk::Class* klass)
{
    return klass != nullptr ? static_cast<osk::Object*>(osk::GetTypeObject(klass)) : nullptr;
}

void DefineAttributeHelperEngine(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef AttributeHelperEngine A;
    const osk::Type* type = osk::ByVal(c.type);
    const osk::Type* int32 = osk::ByVal(c.int32);
    StaticClassBuilder(image, "AttributeHelperEngine")
        .Method("GetParentTypeDisallowingMultipleInclusion",
                &osk::StaticInvoker<&A::GetParentTypeDisallowingMultipleInclusion>::Invoke, type, {{"type", type}},
                kStatic)
        .Method("GetRequiredComponents", &osk::StaticInvoker<&A::GetRequiredComponents>::Invoke,
                osk::ByVal(osk::GetArrayClass(c.type, 1)), {{"klass", type}}, kStatic)
        .Method("CheckIsEditorScript", &osk::StaticInvoker<&A::CheckIsEditorScript>::Invoke, int32, {{"klass", type}},
                kStatic)
        .Method("ExecutionModeOf", &osk::StaticInvoker<&A::ExecutionModeOf>::Invoke, int32, {{"klass", type}}, kStatic)
        .Method("GetDefaultExecutionOrderFor", &osk::StaticInvoker<&A::GetDefaultExecutionOrderFor>::Invoke, int32,
                {{"klass", type}}, kStatic)
        .Method("FirstAttributeOf", nullptr, osk::ByVal(c.object), {{"klass", type}}, kStatic)
        .GenericMethod()
        .Done();
}
osk::ImageRegistration s_AttributeHelperEnginePart(kCoreModuleImageName, &DefineAttributeHelperEngine,
                                                   kCoreModuleServicesPart);
} // namespace

osk::Object* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(osk::Object* type)
{
    osk::Class* result = nullptr;
    for (osk::Class* klass = Walk(ClassFromTypeObject(type)); klass != nullptr; klass = Walk(klass->parent))
    {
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
        osk::Array* attributes = osk::GetCustomAttributes(klass, RequireComponent::GetClass(), false);
        osk::Class* parent = klass->parent;
        for (uintptr_t i = 0; i < attributes->length; ++i)
        {
            RequireComponent* attribute = static_cast<RequireComponent*>(osk::GetArrayElement(attributes, i));
            if (!found && attributes->length == 1 && parent == ScriptBehaviour::GetClass())
            {
                osk::Array* types = osk::NewArray(osk::Corlib().type, 3);
                osk::SetArrayElement(types, 0, attribute->m_Type0);
                osk::SetArrayElement(types, 1, attribute->m_Type1);
                osk::SetArrayElement(types, 2, attribute->m_Type2);
                return types;
            }
            found = true;
            for (osk::ReflectionType* required :
                 {attribute->m_Type0.Get(), attribute->m_Type1.Get(), attribute->m_Type2.Get()})
            {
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
        if (mode > 0)
            return mode;
    }
    return 0;
}

int32_t AttributeHelperEngine::ExecutionModeOf(osk::Object* type)
{
    osk::Class* klass = ClassFromTypeObject(NullChecked(type));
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
} // namespace TevraEngine
