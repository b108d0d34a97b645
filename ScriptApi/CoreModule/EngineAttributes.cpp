#include "ScriptApi/CoreModule/EngineAttributes.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_RuntimeInitializeOnLoadMethod = nullptr;
osk::Class* s_FormerlySerializedAs = nullptr;
osk::Class* s_MovedFrom = nullptr;
osk::Class* s_SerializeField = nullptr;

osk::Class* DefineMarker(osk::Image& image, const char* name)
{
    const osk::CorlibClasses& c = osk::Corlib();
    return osk::ClassBuilder(image, "TevraEngine", name, sizeof(osk::Object))
        .Parent(c.attribute)
        .Sealed()
        .Method(".ctor", &osk::InstanceInvoker<&MarkerAttributeCtor>::Invoke, osk::ByVal(c.voidClass), {})
        .Done();
}

void DefineEngineAttributes(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* int32 = osk::ByVal(c.int32);
    const osk::Type* byte = osk::ByVal(c.byte);
    constexpr uint16_t kPrivate = osk::kFieldAttributePrivate;

    typedef RuntimeInitializeOnLoadMethodAttribute L;
    s_RuntimeInitializeOnLoadMethod =
        osk::ClassBuilder(image, "TevraEngine", "RuntimeInitializeOnLoadMethodAttribute", sizeof(L))
            .Parent(c.attribute)
            .Sealed()
            .Field("m_LoadType", int32, osk::OffsetOf(&L::m_LoadType), kPrivate)
            .Method(".ctor", &osk::InstanceInvoker<&L::Ctor>::Invoke, voidType, {})
            .Method(".ctor", &osk::InstanceInvoker<&L::CtorWithLoadType>::Invoke, voidType, {{"loadType", int32}})
            .Method("set_loadType", &osk::InstanceInvoker<&L::set_loadType>::Invoke, voidType, {{"value", int32}},
                    osk::kMethodAttributePrivate)
            .Done();

    typedef FormerlySerializedAsAttribute F;
    s_FormerlySerializedAs =
        osk::ClassBuilder(image, "TevraEngine.Serialization", "FormerlySerializedAsAttribute", sizeof(F))
            .Parent(c.attribute)
            .Sealed()
            .Field("m_oldName", string, osk::OffsetOf(&F::m_oldName), kPrivate)
            .Method(".ctor", &osk::InstanceInvoker<&F::Ctor>::Invoke, voidType, {{"oldName", string}})
            .Done();

    typedef MovedFromAttribute M;
    s_MovedFrom = osk::ClassBuilder(image, "TevraEngine.Scripting.APIUpdating", "MovedFromAttribute", sizeof(M))
                      .Parent(c.attribute)
                      .Sealed()
                      .Field("m_ClassName", string, osk::OffsetOf(&M::m_ClassName), kPrivate)
                      .Field("m_NameSpace", string, osk::OffsetOf(&M::m_NameSpace), kPrivate)
                      .Field("m_AssemblyName", string, osk::OffsetOf(&M::m_AssemblyName), kPrivate)
                      .Field("m_ClassHasChanged", byte, osk::OffsetOf(&M::m_ClassHasChanged), kPrivate)
                      .Field("m_NameSpaceHasChanged", byte, osk::OffsetOf(&M::m_NameSpaceHasChanged), kPrivate)
                      .Field("m_AssemblyHasChanged", byte, osk::OffsetOf(&M::m_AssemblyHasChanged), kPrivate)
                      .Field("m_AutoUpdateAPI", byte, osk::OffsetOf(&M::m_AutoUpdateAPI), kPrivate)
                      .Method(".ctor", &osk::InstanceInvoker<&M::Ctor>::Invoke, voidType, {{"sourceNamespace", string}})
                      .Done();

    s_SerializeField = DefineMarker(image, "SerializeField");
}
// With the value types: the object classes carry some of these attributes.
osk::ImageRegistration s_EngineAttributesPart(kCoreModuleImageName, &DefineEngineAttributes, kCoreModuleValueTypesPart);
} // namespace

osk::Class* RuntimeInitializeOnLoadMethodAttribute::GetClass()
{
    return s_RuntimeInitializeOnLoadMethod;
}

void RuntimeInitializeOnLoadMethodAttribute::Ctor(RuntimeInitializeOnLoadMethodAttribute* self)
{
    self->m_LoadType = 0;
}

void RuntimeInitializeOnLoadMethodAttribute::CtorWithLoadType(RuntimeInitializeOnLoadMethodAttribute* self,
                                                              int32_t loadType)
{
    self->m_LoadType = loadType;
}

void RuntimeInitializeOnLoadMethodAttribute::set_loadType(RuntimeInitializeOnLoadMethodAttribute* self, int32_t value)
{
    self->m_LoadType = value;
}

osk::Class* FormerlySerializedAsAttribute::GetClass()
{
    return s_FormerlySerializedAs;
}

void FormerlySerializedAsAttribute::Ctor(FormerlySerializedAsAttribute* self, osk::String* oldName)
{
    osk::StoreReference(&self->m_oldName, oldName);
}

osk::Class* MovedFromAttribute::GetClass()
{
    return s_MovedFrom;
}

void MovedFromAttribute::Ctor(MovedFromAttribute* self, osk::String* sourceNamespace)
{
    osk::StoreReference(&self->m_ClassName, static_cast<osk::String*>(nullptr));
    osk::StoreReference(&self->m_NameSpace, sourceNamespace);
    osk::StoreReference(&self->m_AssemblyName, static_cast<osk::String*>(nullptr));
    self->m_ClassHasChanged = 0;
    self->m_NameSpaceHasChanged = sourceNamespace != nullptr ? 1 : 0;
    self->m_AssemblyHasChanged = 0;
    self->m_AutoUpdateAPI = 1;
}

osk::Class* GetSerializeFieldClass()
{
    return s_SerializeField;
}

void MarkerAttributeCtor(osk::Object*) {}
} // namespace TevraEngine
