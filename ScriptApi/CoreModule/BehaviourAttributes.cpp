/*
 * Defines the attributes that behaviour classes carry: three markers without data, one naming
 * required component types and one holding an execution order. The constructors just store their
 * arguments, and nothing is checked or acted upon here. The definitions at the end give the
 * runtime the fields, constructors and usage rules of the two attributes that hold data, while a
 * macro defines the markers.
 */
#include "ScriptApi/CoreModule/BehaviourAttributes.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MarkerAttribute.h"

namespace TevraEngine
{
namespace
{
// Attribute-target bit of classes.
constexpr int32_t kAttributeTargetsClass = 0x4;

// [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)] of RequireComponent.
void RequireComponentUsage(osk::Object* attribute)
{
    // The cast relies on the class definition below, which pairs this function with the
    // attribute-usage class, so the object handed in is of that type.
    osk::AttributeUsageAttribute* usage = static_cast<osk::AttributeUsageAttribute*>(attribute);
    usage->m_attributeTarget = kAttributeTargetsClass;
    // One attribute holds at most three types, so a class that needs five components can carry two
    // of them, one with three types and one with two.
    usage->m_allowMultiple = true;
    usage->m_inherited = true;
}

osk::Class* AttributeUsageClass()
{
    return osk::Corlib().attributeUsageAttribute;
}

osk::Class* SystemTypeClass()
{
    return osk::Corlib().type;
}
} // namespace

TEVRA_MARKER_ATTRIBUTE(DisallowMultipleComponent, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(ExecuteAlways, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(ExecuteInEditMode, "TevraEngine")

void RequireComponent::Ctor(RequireComponent* self, osk::ReflectionType* requiredComponent)
{
    self->m_Type0 = requiredComponent;
}

// The constructors differ in name on the C++ side so that each can be registered by a plain,
// unambiguous name; scripts see them as overloads of one constructor. The shorter ones leave the
// remaining slots untouched.
void RequireComponent::Ctor2(RequireComponent* self, osk::ReflectionType* requiredComponent,
                             osk::ReflectionType* requiredComponent2)
{
    self->m_Type0 = requiredComponent;
    self->m_Type1 = requiredComponent2;
}

void RequireComponent::Ctor3(RequireComponent* self, osk::ReflectionType* requiredComponent,
                             osk::ReflectionType* requiredComponent2, osk::ReflectionType* requiredComponent3)
{
    self->m_Type0 = requiredComponent;
    self->m_Type1 = requiredComponent2;
    self->m_Type2 = requiredComponent3;
}

void DefaultExecutionOrder::Ctor(DefaultExecutionOrder* self, int32_t order)
{
    self->m_Order = order;
}

int32_t DefaultExecutionOrder::get_order(DefaultExecutionOrder* self)
{
    return self->m_Order;
}

// The header does not declare the marker types, so code elsewhere reaches their classes through
// these three functions.
osk::Class* GetDisallowMultipleComponentClass()
{
    return DisallowMultipleComponent::GetClass();
}

osk::Class* GetExecuteAlwaysClass()
{
    return ExecuteAlways::GetClass();
}

osk::Class* GetExecuteInEditModeClass()
{
    return ExecuteInEditMode::GetClass();
}

OSK_DEFINE_CLASS(RequireComponent, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed().Attribute(AttributeUsageClass, &RequireComponentUsage);
    // The C++ member type is the runtime's ReflectionType, while scripts are to see System.Type,
    // hence the explicit class.
    OSK_FIELD(m_Type0, osk::kPrivate, osk::TypeIs(SystemTypeClass));
    OSK_FIELD(m_Type1, osk::kPrivate, osk::TypeIs(SystemTypeClass));
    OSK_FIELD(m_Type2, osk::kPrivate, osk::TypeIs(SystemTypeClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, osk::Param("requiredComponent", SystemTypeClass));
    OSK_METHOD_NAMED(".ctor", Ctor2, osk::kReceiverFirst, osk::Param("requiredComponent", SystemTypeClass),
                     osk::Param("requiredComponent2", SystemTypeClass));
    OSK_METHOD_NAMED(".ctor", Ctor3, osk::kReceiverFirst, osk::Param("requiredComponent", SystemTypeClass),
                     osk::Param("requiredComponent2", SystemTypeClass), osk::Param("requiredComponent3", SystemTypeClass));
}

OSK_DEFINE_CLASS(DefaultExecutionOrder, kCoreModuleImageName, "TevraEngine")
{
    // Declared free of pointers because its one field is an integer. A reference field added here
    // would require dropping this, as RequireComponent does without it for its three references.
    d.Sealed().PointerFree();
    OSK_FIELD(m_Order, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "order");
    OSK_METHOD(get_order, osk::kReceiverFirst);
}
} // namespace TevraEngine
