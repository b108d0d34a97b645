#include "ScriptApi/CoreModule/Transform.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with "
    "the worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";

osk::Class* s_EnumeratorClass = nullptr;

InternalCall<void (*)(osk::Object*, void*)>
    s_GetPosition("TevraEngine.Transform::get_position_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*)>
    s_SetPosition("TevraEngine.Transform::set_position_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetLocalPosition("TevraEngine.Transform::get_localPosition_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*)>
    s_SetLocalPosition("TevraEngine.Transform::set_localPosition_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetRotation("TevraEngine.Transform::get_rotation_Injected(TevraEngine.Quaternion&)");
InternalCall<void (*)(osk::Object*, const void*)>
    s_SetRotation("TevraEngine.Transform::set_rotation_Injected(TevraEngine.Quaternion&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetLocalRotation("TevraEngine.Transform::get_localRotation_Injected(TevraEngine.Quaternion&)");
InternalCall<void (*)(osk::Object*, const void*)>
    s_SetLocalRotation("TevraEngine.Transform::set_localRotation_Injected(TevraEngine.Quaternion&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetLocalScale("TevraEngine.Transform::get_localScale_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*)>
    s_SetLocalScale("TevraEngine.Transform::set_localScale_Injected(TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetWorldToLocalMatrix("TevraEngine.Transform::get_worldToLocalMatrix_Injected(TevraEngine.Matrix4x4&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetLocalToWorldMatrix("TevraEngine.Transform::get_localToWorldMatrix_Injected(TevraEngine.Matrix4x4&)");
InternalCall<void (*)(osk::Object*, const void*, const void*)>
    s_LookAt("TevraEngine.Transform::Internal_LookAt_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*, void*)> s_InverseTransformDirection(
    "TevraEngine.Transform::InverseTransformDirection_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*, void*)>
    s_TransformPoint("TevraEngine.Transform::TransformPoint_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
InternalCall<void (*)(osk::Object*, const void*, void*)> s_InverseTransformPoint(
    "TevraEngine.Transform::InverseTransformPoint_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");

// A value result: a zeroed local whose address the engine fills.
template <class Value, class Call>
Value ValueOut(Call& call, Transform* self)
{
    Value result{};
    call.Resolve()(self, &result);
    return result;
}

InternalCall<osk::Object* (*)(osk::Object*)> s_GetParent("TevraEngine.Transform::GetParent()");
InternalCall<void (*)(osk::Object*, osk::Object*, InternalBool)>
    s_SetParent("TevraEngine.Transform::SetParent(TevraEngine.Transform,System.Boolean)");
InternalCall<int32_t (*)(osk::Object*)> s_GetChildCount("TevraEngine.Transform::get_childCount()");
InternalCall<osk::Object* (*)(osk::Object*, int32_t)> s_GetChild("TevraEngine.Transform::GetChild(System.Int32)");

// The warning about reparenting a RectTransform through the property goes through the debug
// class's warning, with the transform as its context.
osk::Class* s_DebugClass = nullptr;
const ClassUsage kSetParentUsages[] = {{kCoreModuleImageName, "TevraEngine", "Debug", &s_DebugClass}};
MethodMetadata s_SetParentMetadata(kSetParentUsages, 1);

void LogWarning(osk::Object* message, osk::Object* context)
{
    s_SetParentMetadata.Initialize();
    Debug::LogWarningWithContext(message, context);
}
} // namespace

osk::Class* Transform::GetClass()
{
    return GetCoreObjectClasses().transform;
}

Vector3 Transform::get_position(Transform* self)
{
    return ValueOut<Vector3>(s_GetPosition, self);
}

void Transform::set_position(Transform* self, Vector3 value)
{
    s_SetPosition.Resolve()(self, &value);
}

Vector3 Transform::get_localPosition(Transform* self)
{
    return ValueOut<Vector3>(s_GetLocalPosition, self);
}

void Transform::set_localPosition(Transform* self, Vector3 value)
{
    s_SetLocalPosition.Resolve()(self, &value);
}

Quaternion Transform::get_rotation(Transform* self)
{
    return ValueOut<Quaternion>(s_GetRotation, self);
}

void Transform::set_rotation(Transform* self, Quaternion value)
{
    s_SetRotation.Resolve()(self, &value);
}

Quaternion Transform::get_localRotation(Transform* self)
{
    return ValueOut<Quaternion>(s_GetLocalRotation, self);
}

void Transform::set_localRotation(Transform* self, Quaternion value)
{
    s_SetLocalRotation.Resolve()(self, &value);
}

Vector3 Transform::get_localScale(Transform* self)
{
    return ValueOut<Vector3>(s_GetLocalScale, self);
}

void Transform::set_localScale(Transform* self, Vector3 value)
{
    s_SetLocalScale.Resolve()(self, &value);
}

Matrix4x4 Transform::get_worldToLocalMatrix(Transform* self)
{
    return ValueOut<Matrix4x4>(s_GetWorldToLocalMatrix, self);
}

Matrix4x4 Transform::get_localToWorldMatrix(Transform* self)
{
    return ValueOut<Matrix4x4>(s_GetLocalToWorldMatrix, self);
}

Vector3 Transform::get_right(Transform* self)
{
    return Quaternion::op_MultiplyPoint(get_rotation(self), Vector3::get_right());
}

Vector3 Transform::get_up(Transform* self)
{
    return Quaternion::op_MultiplyPoint(get_rotation(self), Vector3::get_up());
}

void Transform::set_up(Transform* self, Vector3 value)
{
    set_rotation(self, Quaternion::FromToRotation(Vector3::get_up(), value));
}

Vector3 Transform::get_forward(Transform* self)
{
    return Quaternion::op_MultiplyPoint(get_rotation(self), Vector3::get_forward());
}

void Transform::set_forward(Transform* self, Vector3 value)
{
    set_rotation(self, Quaternion::LookRotation(value, Vector3::get_up()));
}

void Transform::Rotate(Transform* self, Vector3 eulers, int32_t relativeTo)
{
    const Quaternion rotation = Quaternion::EulerVector(eulers);
    if (relativeTo == 1)
    {
        set_localRotation(self, Quaternion::op_Multiply(get_localRotation(self), rotation));
        return;
    }
    // Three reads of the world rotation, multiplied in exactly this grouping.
    const Quaternion r1 = get_rotation(self);
    const Quaternion r2 = get_rotation(self);
    const Quaternion r3 = get_rotation(self);
    set_rotation(self,
                 Quaternion::op_Multiply(
                     r1, Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(r2), rotation), r3)));
}

void Transform::Rotate(Transform* self, Vector3 eulers)
{
    Rotate(self, eulers, 1);
}

void Transform::Internal_LookAt(Transform* self, Vector3 worldPosition, Vector3 worldUp)
{
    s_LookAt.Resolve()(self, &worldPosition, &worldUp);
}

void Transform::LookAt(Transform* self, Vector3 worldPosition)
{
    Internal_LookAt(self, worldPosition, Vector3::get_up());
}

Vector3 Transform::InverseTransformDirection(Transform* self, Vector3 direction)
{
    Vector3 result{};
    s_InverseTransformDirection.Resolve()(self, &direction, &result);
    return result;
}

Vector3 Transform::TransformPoint(Transform* self, Vector3 position)
{
    Vector3 result{};
    s_TransformPoint.Resolve()(self, &position, &result);
    return result;
}

Vector3 Transform::InverseTransformPoint(Transform* self, Vector3 position)
{
    Vector3 result{};
    s_InverseTransformPoint.Resolve()(self, &position, &result);
    return result;
}

Transform* Transform::get_parent(Transform* self)
{
    return GetParent(self);
}

void Transform::set_parent(Transform* self, Transform* value)
{
    // Exactly the class: a class derived from it does not count.
    osk::Class* rectTransform = GetCoreModuleClass("TevraEngine", "RectTransform");
    if (rectTransform != nullptr && NullChecked(self)->klass == rectTransform)
        LogWarning(osk::NewString(kRectTransformParentWarning), self);
    SetParent(self, value, true);
}

Transform* Transform::get_parentInternal(Transform* self)
{
    return GetParent(self);
}

void Transform::set_parentInternal(Transform* self, Transform* value)
{
    SetParent(self, value, true);
}

Transform* Transform::GetParent(Transform* self)
{
    return static_cast<Transform*>(s_GetParent.Resolve()(self));
}

void Transform::SetParent(Transform* self, Transform* parent)
{
    SetParent(self, parent, true);
}

void Transform::SetParent(Transform* self, Transform* parent, bool worldPositionStays)
{
    s_SetParent.Resolve()(self, parent, ToInternalBool(worldPositionStays));
}

int32_t Transform::get_childCount(Transform* self)
{
    return s_GetChildCount.Resolve()(self);
}

Transform* Transform::GetChild(Transform* self, int32_t index)
{
    return static_cast<Transform*>(s_GetChild.Resolve()(self, index));
}

osk::Object* Transform::GetEnumerator(Transform* self)
{
    return TransformEnumerator::New(self);
}

osk::Class* TransformEnumerator::GetClass()
{
    return s_EnumeratorClass;
}

TransformEnumerator* TransformEnumerator::New(Transform* outer)
{
    TransformEnumerator* enumerator = static_cast<TransformEnumerator*>(osk::AllocateObject(s_EnumeratorClass));
    osk::StoreReference(&enumerator->outer, outer);
    enumerator->currentIndex = -1;
    return enumerator;
}

bool TransformEnumerator::MoveNext(TransformEnumerator* self)
{
    const int32_t count = Transform::get_childCount(NullChecked(self->outer));
    return ++self->currentIndex < count;
}

osk::Object* TransformEnumerator::get_Current(TransformEnumerator* self)
{
    return Transform::GetChild(NullChecked(self->outer), self->currentIndex);
}

void TransformEnumerator::Reset(TransformEnumerator* self)
{
    self->currentIndex = -1;
}

void DefineTransformMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* transform = osk::ByVal(classes.transform);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* int32 = osk::ByVal(c.int32);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Image* corlib = osk::FindImage(osk::kCorlibImageName);
    osk::Class* enumerable = osk::FindClass(corlib, "System.Collections", "IEnumerable");
    osk::Class* enumerator = osk::FindClass(corlib, "System.Collections", "IEnumerator");
    typedef Transform T;
    const osk::Type* vector3 = osk::ByVal(Vector3::GetClass());
    const osk::Type* quaternion = osk::ByVal(Quaternion::GetClass());
    const osk::Type* matrix = osk::ByVal(Matrix4x4::GetClass());
    builder.Method("get_position", &osk::InstanceInvoker<&T::get_position>::Invoke, vector3, {})
        .Method("set_position", &osk::InstanceInvoker<&T::set_position>::Invoke, voidType, {{"value", vector3}})
        .Method("get_localPosition", &osk::InstanceInvoker<&T::get_localPosition>::Invoke, vector3, {})
        .Method("set_localPosition", &osk::InstanceInvoker<&T::set_localPosition>::Invoke, voidType,
                {{"value", vector3}})
        .Method("get_rotation", &osk::InstanceInvoker<&T::get_rotation>::Invoke, quaternion, {})
        .Method("set_rotation", &osk::InstanceInvoker<&T::set_rotation>::Invoke, voidType, {{"value", quaternion}})
        .Method("get_localRotation", &osk::InstanceInvoker<&T::get_localRotation>::Invoke, quaternion, {})
        .Method("set_localRotation", &osk::InstanceInvoker<&T::set_localRotation>::Invoke, voidType,
                {{"value", quaternion}})
        .Method("get_localScale", &osk::InstanceInvoker<&T::get_localScale>::Invoke, vector3, {})
        .Method("set_localScale", &osk::InstanceInvoker<&T::set_localScale>::Invoke, voidType, {{"value", vector3}})
        .Method("get_worldToLocalMatrix", &osk::InstanceInvoker<&T::get_worldToLocalMatrix>::Invoke, matrix, {})
        .Method("get_localToWorldMatrix", &osk::InstanceInvoker<&T::get_localToWorldMatrix>::Invoke, matrix, {})
        .Method("get_right", &osk::InstanceInvoker<&T::get_right>::Invoke, vector3, {})
        .Method("get_up", &osk::InstanceInvoker<&T::get_up>::Invoke, vector3, {})
        .Method("set_up", &osk::InstanceInvoker<&T::set_up>::Invoke, voidType, {{"value", vector3}})
        .Method("get_forward", &osk::InstanceInvoker<&T::get_forward>::Invoke, vector3, {})
        .Method("set_forward", &osk::InstanceInvoker<&T::set_forward>::Invoke, voidType, {{"value", vector3}})
        .Method("Rotate", &osk::InstanceInvoker<static_cast<void (*)(T*, Vector3, int32_t)>(&T::Rotate)>::Invoke,
                voidType, {{"eulers", vector3}, {"relativeTo", int32}})
        .Method("Rotate", &osk::InstanceInvoker<static_cast<void (*)(T*, Vector3)>(&T::Rotate)>::Invoke, voidType,
                {{"eulers", vector3}})
        .Method("Internal_LookAt", &osk::InstanceInvoker<&T::Internal_LookAt>::Invoke, voidType,
                {{"worldPosition", vector3}, {"worldUp", vector3}}, osk::kMethodAttributePrivate)
        .Method("LookAt", &osk::InstanceInvoker<&T::LookAt>::Invoke, voidType, {{"worldPosition", vector3}})
        .Method("InverseTransformDirection", &osk::InstanceInvoker<&T::InverseTransformDirection>::Invoke, vector3,
                {{"direction", vector3}})
        .Method("TransformPoint", &osk::InstanceInvoker<&T::TransformPoint>::Invoke, vector3, {{"position", vector3}})
        .Method("InverseTransformPoint", &osk::InstanceInvoker<&T::InverseTransformPoint>::Invoke, vector3,
                {{"position", vector3}});
    if (enumerable != nullptr)
        builder.Implements(enumerable);
    builder.Method("get_parent", &osk::InstanceInvoker<&T::get_parent>::Invoke, transform, {})
        .Method("set_parent", &osk::InstanceInvoker<&T::set_parent>::Invoke, voidType, {{"value", transform}})
        .Method("get_parentInternal", &osk::InstanceInvoker<&T::get_parentInternal>::Invoke, transform, {},
                osk::kMethodAttributePrivate)
        .Method("set_parentInternal", &osk::InstanceInvoker<&T::set_parentInternal>::Invoke, voidType,
                {{"value", transform}}, osk::kMethodAttributePrivate)
        .Method("GetParent", &osk::InstanceInvoker<&T::GetParent>::Invoke, transform, {}, osk::kMethodAttributePrivate)
        .Method("SetParent", &osk::InstanceInvoker<static_cast<void (*)(T*, T*)>(&T::SetParent)>::Invoke, voidType,
                {{"p", transform}})
        .Method("SetParent", &osk::InstanceInvoker<static_cast<void (*)(T*, T*, bool)>(&T::SetParent)>::Invoke,
                voidType, {{"parent", transform}, {"worldPositionStays", boolean}})
        .Method("get_childCount", &osk::InstanceInvoker<&T::get_childCount>::Invoke, int32, {})
        .Method("GetChild", &osk::InstanceInvoker<&T::GetChild>::Invoke, transform, {{"index", int32}})
        .Method("GetEnumerator", &osk::InstanceInvoker<&T::GetEnumerator>::Invoke,
                osk::ByVal(enumerator != nullptr ? enumerator : c.object), {},
                osk::kMethodAttributePublic | osk::kMethodAttributeVirtual);
}

void DefineTransformEnumerator(osk::Image& image, const CoreObjectClasses& classes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* enumerator = osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    typedef TransformEnumerator E;
    osk::ClassBuilder builder(image, "TevraEngine", "Enumerator", sizeof(TransformEnumerator));
    builder.NestedIn(classes.transform)
        .Sealed()
        .Field("outer", osk::ByVal(classes.transform), osk::OffsetOf(&E::outer), osk::kFieldAttributePrivate)
        .Field("currentIndex", osk::ByVal(c.int32), osk::OffsetOf(&E::currentIndex), osk::kFieldAttributePrivate);
    if (enumerator != nullptr)
        builder.Implements(enumerator);
    s_EnumeratorClass =
        builder
            .Method("MoveNext", &osk::InstanceInvoker<&E::MoveNext>::Invoke, osk::ByVal(c.boolean), {}, kPublicVirtual)
            .Method("get_Current", &osk::InstanceInvoker<&E::get_Current>::Invoke, osk::ByVal(c.object), {},
                    kPublicVirtual)
            .Method("Reset", &osk::InstanceInvoker<&E::Reset>::Invoke, osk::ByVal(c.voidClass), {}, kPublicVirtual)
            .Done();
}
} // namespace TevraEngine
