#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/NativeRecordEquality.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_KeyframeClass = nullptr;
osk::Class* s_CurveClass = nullptr;

// The engine's bodies take and give the curve's address and the receiver as a plain script
// object: they are called through exactly those types.
InternalCall<void* (*)(osk::Array*)> s_Create("TevraEngine.AnimationCurve::Internal_Create(TevraEngine.Keyframe[])");
InternalCall<void (*)(void*)> s_Destroy("TevraEngine.AnimationCurve::Internal_Destroy(System.IntPtr)");
InternalCall<InternalBool (*)(osk::Object*, void*)>
    s_Equals("TevraEngine.AnimationCurve::Internal_Equals(System.IntPtr)");

void DefineKeyframe(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* single = osk::ByVal(c.single);
    osk::ClassBuilder builder(image, "TevraEngine", "Keyframe", sizeof(osk::Object) + sizeof(Keyframe));
    builder.ValueType(sizeof(Keyframe)).Sealed();
    const int32_t base = static_cast<int32_t>(sizeof(osk::Object));
    struct FieldEntry
    {
        const char* name;
        const osk::Type* type;
        int32_t offset;
    };
    const FieldEntry fields[] = {
        {"time", single, base + static_cast<int32_t>(offsetof(Keyframe, time))},
        {"value", single, base + static_cast<int32_t>(offsetof(Keyframe, value))},
        {"inSlope", single, base + static_cast<int32_t>(offsetof(Keyframe, inSlope))},
        {"outSlope", single, base + static_cast<int32_t>(offsetof(Keyframe, outSlope))},
        {"weightedMode", osk::ByVal(c.int32), base + static_cast<int32_t>(offsetof(Keyframe, weightedMode))},
        {"inWeight", single, base + static_cast<int32_t>(offsetof(Keyframe, inWeight))},
        {"outWeight", single, base + static_cast<int32_t>(offsetof(Keyframe, outWeight))},
    };
    for (const FieldEntry& field : fields)
        builder.Field(field.name, field.type, field.offset, osk::kFieldAttributePrivate);
    s_KeyframeClass = builder.Done();
}
osk::ImageRegistration s_KeyframePart(kCoreModuleImageName, &DefineKeyframe, kCoreModuleValueTypesPart);

void DefineAnimationCurve(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* intptr = osk::ByVal(c.intptr);
    const osk::Type* keys = osk::ByVal(osk::GetArrayClass(s_KeyframeClass, 1));
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    typedef AnimationCurve A;
    osk::ClassBuilder builder(image, "TevraEngine", "AnimationCurve", sizeof(A));
    const osk::Type* curve = osk::ByVal(builder.GetClass());
    s_CurveClass = builder.Sealed()
                       .Field("m_Ptr", intptr, osk::OffsetOf(&A::m_Ptr), osk::kFieldAttributePrivate)
                       .Method(".ctor", &osk::InstanceInvoker<&A::CtorWithKeys>::Invoke, voidType, {{"keys", keys}})
                       .Method(".ctor", &osk::InstanceInvoker<&A::Ctor>::Invoke, voidType, {})
                       .Method("Internal_Create", &osk::StaticInvoker<&A::Internal_Create>::Invoke, intptr,
                               {{"keys", keys}}, kPrivateStatic)
                       .Method("Internal_Destroy", &osk::StaticInvoker<&A::Internal_Destroy>::Invoke, voidType,
                               {{"ptr", intptr}}, kPrivateStatic)
                       .Method("Internal_Equals", &osk::InstanceInvoker<&A::Internal_Equals>::Invoke, boolean,
                               {{"other", intptr}}, osk::kMethodAttributePrivate)
                       .Method("Equals", &osk::InstanceInvoker<&A::Equals>::Invoke, boolean,
                               {{"o", osk::ByVal(c.object)}}, kPublicVirtual)
                       .Method("Equals", &osk::InstanceInvoker<&A::EqualsCurve>::Invoke, boolean, {{"other", curve}})
                       .Method("GetHashCode", &osk::InstanceInvoker<&A::GetHashCode>::Invoke, osk::ByVal(c.int32), {},
                               kPublicVirtual)
                       .Finalizer(&A::Finalize)
                       .Done();
}
osk::ImageRegistration s_AnimationCurvePart(kCoreModuleImageName, &DefineAnimationCurve, kCoreModuleServicesPart);
} // namespace

osk::Class* Keyframe::GetClass()
{
    return s_KeyframeClass;
}

osk::Class* AnimationCurve::GetClass()
{
    return s_CurveClass;
}

void AnimationCurve::CtorWithKeys(AnimationCurve* self, osk::Array* keys)
{
    self->m_Ptr = Internal_Create(keys);
}

void AnimationCurve::Ctor(AnimationCurve* self)
{
    self->m_Ptr = Internal_Create(nullptr);
}

intptr_t AnimationCurve::Internal_Create(osk::Array* keys)
{
    return reinterpret_cast<intptr_t>(s_Create.Resolve()(keys));
}

void AnimationCurve::Internal_Destroy(intptr_t ptr)
{
    s_Destroy.Resolve()(reinterpret_cast<void*>(ptr));
}

bool AnimationCurve::Internal_Equals(AnimationCurve* self, intptr_t other)
{
    return s_Equals.Resolve()(self, reinterpret_cast<void*>(other)) != 0;
}

bool AnimationCurve::Equals(AnimationCurve* self, osk::Object* other)
{
    return EqualsAnyObject(self, other, &EqualsCurve);
}

bool AnimationCurve::EqualsCurve(AnimationCurve* self, AnimationCurve* other)
{
    return EqualsRecordOwner(self, other, &AnimationCurve::m_Ptr, &Internal_Equals);
}

int32_t AnimationCurve::GetHashCode(AnimationCurve* self)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(self->m_Ptr)));
}

void AnimationCurve::Finalize(osk::Object* self)
{
    Internal_Destroy(static_cast<AnimationCurve*>(self)->m_Ptr);
}
} // namespace TevraEngine
