/*
 * Gives scripts the position, rotation, scale and hierarchy of a transform by passing calls on to
 * the engine, and computes directions and turns here from the rotations it reads back. Structs
 * cross to the engine by address: getters and conversions let it write into a local, while setters
 * pass the address of their own copy. Every parent change ends in the SetParent that takes
 * worldPositionStays, and the child enumerator is built on get_childCount and GetChild. The
 * closing part declares both classes to the script runtime.
 */
#include "ScriptApi/CoreModule/Transform.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with "
    "the worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";

// The pointer type and the signature text describe the same engine function and have to change
// together. An & in the text corresponds to a struct passed by address, which is a void pointer on
// the C++ side.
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
// The first address is read and the second is written, whereas s_LookAt reads both of its own.
// Only const void* against void* shows the difference, since the text has & for each.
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
    // Value occurs only in the return type and here, so callers must name it, while Call is
    // deduced from the argument.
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
// One entry for the Debug class, with s_DebugClass as its slot. The 1 passed on the next line is
// the number of entries and has to follow the size of this table.
const ClassUsage kSetParentUsages[] = {{kCoreModuleImageName, "TevraEngine", "Debug", &s_DebugClass}};
MethodMetadata s_SetParentMetadata(kSetParentUsages, 1);

void LogWarning(osk::Object* message, osk::Object* context)
{
    // Comes first so that the class listed in the usage table is set up before the warning is
    // logged.
    s_SetParentMetadata.Initialize();
    Debug::LogWarningWithContext(message, context);
}
} // namespace

Vector3 Transform::get_position(Transform* self)
{
    return ValueOut<Vector3>(s_GetPosition, self);
}

void Transform::set_position(Transform* self, Vector3 value)
{
    // The parameter is this function's own copy, so its address is valid throughout the call and a
    // write through it could not reach the caller's vector. The other setters work the same way.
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

// Turns the fixed right axis by the world rotation, so the scale plays no part in the result.
// get_up and get_forward do the same with their own axes.
Vector3 Transform::get_right(Transform* self)
{
    return Quaternion::op_MultiplyPoint(get_rotation(self), Vector3::get_right());
}

Vector3 Transform::get_up(Transform* self)
{
    return Quaternion::op_MultiplyPoint(get_rotation(self), Vector3::get_up());
}

// Builds the rotation that carries the world up axis onto the given direction. The present
// rotation is not read, so whatever heading the transform had is replaced and not kept.
void Transform::set_up(Transform* self, Vector3 value)
{
    set_rotation(self, Quaternion::FromToRotation(Vector3::get_up(), value));
}

Vector3 Transform::get_forward(Transform* self)
{
    return Quaternion::op_MultiplyPoint(get_rotation(self), Vector3::get_forward());
}

// Looks along the given direction with the world up axis as the hint. The present rotation is not
// read, so a roll set earlier is lost.
void Transform::set_forward(Transform* self, Vector3 value)
{
    set_rotation(self, Quaternion::LookRotation(value, Vector3::get_up()));
}

// Both branches use the same quaternion and differ in the side it is multiplied on. On the right
// of the local rotation it turns about the transform's own axes; the other branch amounts to
// putting it on the left of the world rotation. For a transform without a parent, already turned
// 90 degrees about the up axis, 30 more about that axis give 120 either way, while 30 degrees
// about the right axis give two different results.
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
    // On paper r1 cancels Inverse(r2), which leaves rotation times r3, a turn applied after the
    // existing world rotation. Float products round at every step, so a shortened or regrouped
    // form can differ in the last bits, and the result is written back and becomes the input of
    // the next call.
    set_rotation(self,
                 Quaternion::op_Multiply(
                     r1, Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(r2), rotation), r3)));
}

void Transform::Rotate(Transform* self, Vector3 eulers)
{
    // 1 selects the transform's own axes, so the short form is a local turn.
    Rotate(self, eulers, 1);
}

void Transform::Internal_LookAt(Transform* self, Vector3 worldPosition, Vector3 worldUp)
{
    s_LookAt.Resolve()(self, &worldPosition, &worldUp);
}

void Transform::LookAt(Transform* self, Vector3 worldPosition)
{
    // The up vector is the world's, so the transform's own tilt has no influence on the one
    // passed.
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
    // The class tested is that of the transform being moved, not that of the new parent. When no
    // RectTransform class is found, the first condition skips both the null check on self and the
    // warning, and self goes unchecked to the call below.
    if (rectTransform != nullptr && NullChecked(self)->klass == rectTransform)
        LogWarning(osk::NewString(kRectTransformParentWarning), self);
    // The warning does not stop the change. The parent is set in either case, with
    // worldPositionStays true, the setting the warning advises against.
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
    // The cast checks nothing, so the code depends on the engine function handing back a Transform
    // or null. GetChild relies on the same.
    return static_cast<Transform*>(s_GetParent.Resolve()(self));
}

void Transform::SetParent(Transform* self, Transform* parent)
{
    SetParent(self, parent, true);
}

// The other ways to set a parent all arrive here: set_parent, set_parentInternal and the shorter
// overload pass true, so false has to be asked for by calling this form. The flag is converted
// because the engine call takes an InternalBool and not a C++ bool.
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
    // Each call makes a new enumerator with its own index, so nested walks over one transform do
    // not disturb each other.
    return TransformEnumerator::New(self);
}

TransformEnumerator* TransformEnumerator::New(Transform* outer)
{
    TransformEnumerator* enumerator = static_cast<TransformEnumerator*>(osk::AllocateObject(GetClass()));
    enumerator->outer = outer;
    // One before the first child, because MoveNext advances before it tests.
    enumerator->currentIndex = -1;
    return enumerator;
}

bool TransformEnumerator::MoveNext(TransformEnumerator* self)
{
    // The count is fetched before the index moves, so a failed null check leaves the index as it
    // was.
    const int32_t count = Transform::get_childCount(NullChecked(self->outer.Get()));
    // With three children the index goes to 0, 1 and 2 with true, then to 3 with false. It keeps
    // growing on further calls: if one child is added after that false, the next call compares 4
    // with 4 and the new child is not reached without a Reset.
    return ++self->currentIndex < count;
}

osk::Object* TransformEnumerator::get_Current(TransformEnumerator* self)
{
    // The index is passed on without a range check. It is -1 before the first MoveNext and at
    // least the child count after the last, so read the current child only after a MoveNext that
    // returned true.
    return Transform::GetChild(NullChecked(self->outer.Get()), self->currentIndex);
}

void TransformEnumerator::Reset(TransformEnumerator* self)
{
    // Only the index is rewound; outer stays, so the same transform is walked again.
    self->currentIndex = -1;
}

namespace
{
// System.Collections.IEnumerable, which the class library defines.
struct IEnumerable : osk::Object
{
    static osk::Class* GetClass()
    {
        // The lookup by name is repeated on each call, as no pointer is cached here.
        return osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerable");
    }
};
} // namespace

// kReceiverFirst marks functions whose first C++ parameter is the script object itself, so self
// does not appear among the parameter names listed.
OSK_DEFINE_CLASS(Transform, kCoreModuleImageName, "TevraEngine")
{
    typedef Transform T;
    OSK_METHOD(get_position, osk::kReceiverFirst);
    OSK_METHOD(set_position, "value", osk::kReceiverFirst);
    OSK_METHOD(get_localPosition, osk::kReceiverFirst);
    OSK_METHOD(set_localPosition, "value", osk::kReceiverFirst);
    OSK_METHOD(get_rotation, osk::kReceiverFirst);
    OSK_METHOD(set_rotation, "value", osk::kReceiverFirst);
    OSK_METHOD(get_localRotation, osk::kReceiverFirst);
    OSK_METHOD(set_localRotation, "value", osk::kReceiverFirst);
    OSK_METHOD(get_localScale, osk::kReceiverFirst);
    OSK_METHOD(set_localScale, "value", osk::kReceiverFirst);
    OSK_METHOD(get_worldToLocalMatrix, osk::kReceiverFirst);
    OSK_METHOD(get_localToWorldMatrix, osk::kReceiverFirst);
    OSK_METHOD(get_right, osk::kReceiverFirst);
    OSK_METHOD(get_up, osk::kReceiverFirst);
    OSK_METHOD(set_up, "value", osk::kReceiverFirst);
    OSK_METHOD(get_forward, osk::kReceiverFirst);
    OSK_METHOD(set_forward, "value", osk::kReceiverFirst);
    // Rotate is overloaded in C++, so the function type picks the form being declared, and the
    // names that follow must fit that form's parameters. SetParent is handled alike.
    OSK_OVERLOAD(Rotate, void (*)(T*, Vector3, int32_t), "eulers", "relativeTo", osk::kReceiverFirst);
    OSK_OVERLOAD(Rotate, void (*)(T*, Vector3), "eulers", osk::kReceiverFirst);
    OSK_METHOD(Internal_LookAt, "worldPosition", "worldUp", osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(LookAt, "worldPosition", osk::kReceiverFirst);
    OSK_METHOD(InverseTransformDirection, "direction", osk::kReceiverFirst);
    OSK_METHOD(TransformPoint, "position", osk::kReceiverFirst);
    OSK_METHOD(InverseTransformPoint, "position", osk::kReceiverFirst);
    d.Implements<IEnumerable>();
    OSK_METHOD(get_parent, osk::kReceiverFirst);
    OSK_METHOD(set_parent, "value", osk::kReceiverFirst);
    OSK_METHOD(get_parentInternal, osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(set_parentInternal, "value", osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetParent, osk::kReceiverFirst, osk::kPrivate);
    OSK_OVERLOAD(SetParent, void (*)(T*, T*), "p", osk::kReceiverFirst);
    OSK_OVERLOAD(SetParent, void (*)(T*, T*, bool), "parent", "worldPositionStays", osk::kReceiverFirst);
    OSK_METHOD(get_childCount, osk::kReceiverFirst);
    OSK_METHOD(GetChild, "index", osk::kReceiverFirst);
    // The C++ return type is a bare osk::Object*, so TypeIs supplies the enumerator interface as
    // the declared type.
    OSK_METHOD(GetEnumerator, osk::kReceiverFirst, osk::kVirtual, osk::TypeIs(&osk::IEnumerator::GetClass));
}

namespace
{
// The engine object classes are defined starting from Transform. A class copies its parent's
// virtual slots when it is done, and Component, Transform's parent, names Transform (and
// GameObject, which names Transform) in its methods: defined first, Component would still be
// open when Transform, defined on that first use, copied its slots.
void DefineObjectClassesFromTransform(osk::Image&)
{
    // Called for its effect alone: the first request for the class defines it, and the pointer
    // returned is not needed.
    Transform::GetClass();
}
// The construction of this object during static initialization does the registering; no other code
// here uses it by name.
osk::ImageRegistration s_ObjectClassesPart(kCoreModuleImageName, &DefineObjectClassesFromTransform,
                                           kCoreModuleObjectsPart);
} // namespace

// The script name is Enumerator, nested in Transform, and differs from the C++ name.
OSK_DEFINE_NAMED_CLASS(TransformEnumerator, "Enumerator", kCoreModuleImageName, "TevraEngine")
{
    d.NestedIn<Transform>().Sealed();
    OSK_FIELD(outer, osk::kPrivate);
    OSK_FIELD(currentIndex, osk::kPrivate);
    d.Implements<osk::IEnumerator>();
    OSK_METHOD(MoveNext, osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(get_Current, osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(Reset, osk::kReceiverFirst, osk::kVirtual);
}

} // namespace TevraEngine
