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

namespace TevraEngine
{
namespace
{
constexpr const char* kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with "
    "the worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";

osk::Class* s_EnumeratorClass = nullptr;

InternalCall<Transform* (*)(Transform*)> s_GetParent("TevraEngine.Transform::GetParent()");
InternalCall<void (*)(Transform*, Transform*, InternalBool)>
    s_SetParent("TevraEngine.Transform::SetParent(TevraEngine.Transform,System.Boolean)");
InternalCall<int32_t (*)(Transform*)> s_GetChildCount("TevraEngine.Transform::get_childCount()");
InternalCall<Transform* (*)(Transform*, int32_t)> s_GetChild("TevraEngine.Transform::GetChild(System.Int32)");

// The warning about reparenting a RectTransform through the property goes through the debug
// class's warning, with the transform as its context.
osk::Class* s_DebugClass = nullptr;
const ClassUsage kSetParentUsages[] = {{kCoreModuleImageName, "TevraEngine", "Debug", &s_DebugClass}};
MethodMetadata s_SetParentMetadata(kSetParentUsages, 1);

void LogWarning(osk::Object* message, osk::Object* context)
{
    s_SetParentMetadata.Initialize();
    RunClassConstructorCheck(s_DebugClass);
    const osk::Method* logWarning = nullptr;
    for (const osk::Method* method : s_DebugClass->methods)
    {
        if (strcmp(method->name, "LogWarning") == 0 && method->IsStatic() && method->GetParameterCount() == 2)
            logWarning = method;
    }
    if (logWarning == nullptr)
        osk::Raise(
            osk::CreateMissingMethodException("TevraEngine.Debug::LogWarning(System.Object,TevraEngine.Object)"));
    void* args[] = {message, context};
    osk::Invoke(logWarning, nullptr, args, nullptr);
}
} // namespace

osk::Class* Transform::GetClass()
{
    return GetCoreObjectClasses().transform;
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
    return s_GetParent.Resolve()(self);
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
    return s_GetChild.Resolve()(self, index);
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
