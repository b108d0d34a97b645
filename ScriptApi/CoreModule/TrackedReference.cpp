#include "ScriptApi/CoreModule/TrackedReference.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

void DefineTrackedReference(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    typedef TrackedReference T;
    osk::ClassBuilder builder(image, "TevraEngine", "TrackedReference", sizeof(T));
    const osk::Type* self = osk::ByVal(builder.GetClass());
    const osk::Type* boolean = osk::ByVal(c.boolean);
    s_Class = builder.Abstract()
                  .Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&T::m_Ptr), osk::kFieldAttributePrivate)
                  .Method("op_Equality", &osk::StaticInvoker<&T::op_Equality>::Invoke, boolean,
                          {{"x", self}, {"y", self}}, kPublicStatic)
                  .Method("op_Inequality", &osk::StaticInvoker<&T::op_Inequality>::Invoke, boolean,
                          {{"x", self}, {"y", self}}, kPublicStatic)
                  .Method("Equals", &osk::InstanceInvoker<&T::Equals>::Invoke, boolean, {{"o", osk::ByVal(c.object)}},
                          kPublicVirtual)
                  .Method("GetHashCode", &osk::InstanceInvoker<&T::GetHashCode>::Invoke, osk::ByVal(c.int32), {},
                          kPublicVirtual)
                  .Done();
}
osk::ImageRegistration s_TrackedReferencePart(kCoreModuleImageName, &DefineTrackedReference, kCoreModuleObjectsPart);
} // namespace

osk::Class* TrackedReference::GetClass()
{
    return s_Class;
}

bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (y == nullptr)
        return x->m_Ptr == 0;
    if (x == nullptr)
        return y->m_Ptr == 0;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::op_Inequality(TrackedReference* x, TrackedReference* y)
{
    return !op_Equality(x, y);
}

bool TrackedReference::Equals(TrackedReference* self, osk::Object* o)
{
    return op_Equality(static_cast<TrackedReference*>(osk::IsInstance(o, GetClass())), self);
}

int32_t TrackedReference::GetHashCode(TrackedReference* self)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(self->m_Ptr)));
}
} // namespace TevraEngine
