#pragma once
// The attributes that behaviour classes carry and the engine reads: the components a behaviour
// requires, the prohibition of a second instance on one game object, running outside play mode,
// and the default execution order.
#include <cstdint>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine
{
// TevraEngine.RequireComponent: up to three required component types, each possibly null. A
// class may carry several; derived classes inherit them.
struct RequireComponent : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::ReflectionType> m_Type0;
    osk::Ref<osk::ReflectionType> m_Type1;
    osk::Ref<osk::ReflectionType> m_Type2;

    static void Ctor(RequireComponent* self, osk::ReflectionType* requiredComponent);
    static void Ctor2(RequireComponent* self, osk::ReflectionType* requiredComponent,
                      osk::ReflectionType* requiredComponent2);
    static void Ctor3(RequireComponent* self, osk::ReflectionType* requiredComponent,
                      osk::ReflectionType* requiredComponent2, osk::ReflectionType* requiredComponent3);
};

// TevraEngine.DefaultExecutionOrder: the order of a behaviour class's messages among others.
struct DefaultExecutionOrder : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    int32_t m_Order;

    static void Ctor(DefaultExecutionOrder* self, int32_t order);
    static int32_t get_order(DefaultExecutionOrder* self);
};

// The marker attributes: TevraEngine.DisallowMultipleComponent, ExecuteAlways and
// ExecuteInEditMode, without fields.
osk::Class* GetDisallowMultipleComponentClass();
osk::Class* GetExecuteAlwaysClass();
osk::Class* GetExecuteInEditModeClass();
} // namespace TevraEngine
