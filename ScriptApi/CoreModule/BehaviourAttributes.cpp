#include "ScriptApi/CoreModule/BehaviourAttributes.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// Attribute-target bit of classes.
constexpr int32_t kAttributeTargetsClass = 0x4;

osk::Class* s_RequireComponent = nullptr;
osk::Class* s_DefaultExecutionOrder = nullptr;
osk::Class* s_DisallowMultipleComponent = nullptr;
osk::Class* s_ExecuteAlways = nullptr;
osk::Class* s_ExecuteInEditMode = nullptr;

void AttributeCtor(osk::Object*)
{
    // The base attribute constructor does nothing.
}

// [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)] of RequireComponent.
void RequireComponentUsage(osk::Object* attribute)
{
    osk::AttributeUsageAttribute* usage = static_cast<osk::AttributeUsageAttribute*>(attribute);
    usage->m_attributeTarget = kAttributeTargetsClass;
    usage->m_allowMultiple = true;
    usage->m_inherited = true;
}

osk::Class* MarkerAttribute(osk::Image& image, const char* name)
{
    const osk::CorlibClasses& c = osk::Corlib();
    return osk::ClassBuilder(image, "TevraEngine", name, sizeof(osk::Object))
        .Parent(c.attribute)
        .Sealed()
        .Method(".ctor", &osk::InstanceInvoker<&AttributeCtor>::Invoke, osk::ByVal(c.voidClass), {})
        .Done();
}

void DefineBehaviourAttributes(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* type = osk::ByVal(c.type);
    typedef RequireComponent R;
    s_RequireComponent =
        osk::ClassBuilder(image, "TevraEngine", "RequireComponent", sizeof(R))
            .Parent(c.attribute)
            .Sealed()
            .Attribute(c.attributeUsageAttribute, &RequireComponentUsage)
            .Field("m_Type0", type, osk::OffsetOf(&R::m_Type0), osk::kFieldAttributePrivate)
            .Field("m_Type1", type, osk::OffsetOf(&R::m_Type1), osk::kFieldAttributePrivate)
            .Field("m_Type2", type, osk::OffsetOf(&R::m_Type2), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&R::Ctor>::Invoke, voidType, {{"requiredComponent", type}})
            .Method(".ctor", &osk::InstanceInvoker<&R::Ctor2>::Invoke, voidType,
                    {{"requiredComponent", type}, {"requiredComponent2", type}})
            .Method(".ctor", &osk::InstanceInvoker<&R::Ctor3>::Invoke, voidType,
                    {{"requiredComponent", type}, {"requiredComponent2", type}, {"requiredComponent3", type}})
            .Done();
    typedef DefaultExecutionOrder D;
    s_DefaultExecutionOrder =
        osk::ClassBuilder(image, "TevraEngine", "DefaultExecutionOrder", sizeof(D))
            .Parent(c.attribute)
            .Sealed()
            .PointerFree()
            .Field("m_Order", osk::ByVal(c.int32), osk::OffsetOf(&D::m_Order), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&D::Ctor>::Invoke, voidType, {{"order", osk::ByVal(c.int32)}})
            .Method("get_order", &osk::InstanceInvoker<&D::get_order>::Invoke, osk::ByVal(c.int32), {})
            .Done();
    s_DisallowMultipleComponent = MarkerAttribute(image, "DisallowMultipleComponent");
    s_ExecuteAlways = MarkerAttribute(image, "ExecuteAlways");
    s_ExecuteInEditMode = MarkerAttribute(image, "ExecuteInEditMode");
}
osk::ImageRegistration s_BehaviourAttributesPart(kCoreModuleImageName, &DefineBehaviourAttributes,
                                                 kCoreModuleValueTypesPart);
} // namespace

osk::Class* RequireComponent::GetClass()
{
    return s_RequireComponent;
}

void RequireComponent::Ctor(RequireComponent* self, osk::ReflectionType* requiredComponent)
{
    osk::StoreReference(&self->m_Type0, requiredComponent);
}

void RequireComponent::Ctor2(RequireComponent* self, osk::ReflectionType* requiredComponent,
                             osk::ReflectionType* requiredComponent2)
{
    osk::StoreReference(&self->m_Type0, requiredComponent);
    osk::StoreReference(&self->m_Type1, requiredComponent2);
}

void RequireComponent::Ctor3(RequireComponent* self, osk::ReflectionType* requiredComponent,
                             osk::ReflectionType* requiredComponent2, osk::ReflectionType* requiredComponent3)
{
    osk::StoreReference(&self->m_Type0, requiredComponent);
    osk::StoreReference(&self->m_Type1, requiredComponent2);
    osk::StoreReference(&self->m_Type2, requiredComponent3);
}

osk::Class* DefaultExecutionOrder::GetClass()
{
    return s_DefaultExecutionOrder;
}

void DefaultExecutionOrder::Ctor(DefaultExecutionOrder* self, int32_t order)
{
    self->m_Order = order;
}

int32_t DefaultExecutionOrder::get_order(DefaultExecutionOrder* self)
{
    return self->m_Order;
}

osk::Class* GetDisallowMultipleComponentClass()
{
    return s_DisallowMultipleComponent;
}

osk::Class* GetExecuteAlwaysClass()
{
    return s_ExecuteAlways;
}

osk::Class* GetExecuteInEditModeClass()
{
    return s_ExecuteInEditMode;
}
} // namespace TevraEngine
