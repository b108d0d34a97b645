#include "ScriptApi/CoreModule/CullingGroup.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_EventClass = nullptr;
osk::Class* s_GroupClass = nullptr;
osk::Class* s_HandlerClass = nullptr;

InternalCall<void (*)(osk::Object*)> s_FinalizerFailure("TevraEngine.CullingGroup::FinalizerFailure()");

void DefineCullingGroupEvent(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    typedef CullingGroupEvent E;
    const int32_t base = static_cast<int32_t>(sizeof(osk::Object));
    s_EventClass = osk::ClassBuilder(image, "TevraEngine", "CullingGroupEvent", sizeof(osk::Object) + sizeof(E))
                       .ValueType(sizeof(E))
                       .Sealed()
                       .Field("m_Index", osk::ByVal(c.int32), base + static_cast<int32_t>(offsetof(E, m_Index)),
                              osk::kFieldAttributePrivate)
                       .Field("m_PrevState", osk::ByVal(c.byte), base + static_cast<int32_t>(offsetof(E, m_PrevState)),
                              osk::kFieldAttributePrivate)
                       .Field("m_ThisState", osk::ByVal(c.byte), base + static_cast<int32_t>(offsetof(E, m_ThisState)),
                              osk::kFieldAttributePrivate)
                       .Done();
}
osk::ImageRegistration s_CullingGroupEventPart(kCoreModuleImageName, &DefineCullingGroupEvent,
                                               kCoreModuleValueTypesPart);

void DefineCullingGroup(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef CullingGroup G;
    osk::ClassBuilder builder(image, "TevraEngine", "CullingGroup", sizeof(G));
    s_HandlerClass = osk::ClassBuilder(image, "TevraEngine", "StateChangedHandler", sizeof(osk::Delegate))
                         .NestedIn(builder.GetClass())
                         .Parent(c.multicastDelegate)
                         .Sealed()
                         .Done();
    s_GroupClass = builder.Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&G::m_Ptr), osk::kFieldAttributePrivate)
                       .Field("m_OnStateChanged", osk::ByVal(s_HandlerClass), osk::OffsetOf(&G::m_OnStateChanged),
                              osk::kFieldAttributePrivate)
                       .Method("FinalizerFailure", &osk::InstanceInvoker<&G::FinalizerFailure>::Invoke, voidType, {},
                               osk::kMethodAttributePrivate)
                       .Method("SendEvents", &osk::StaticInvoker<&G::SendEvents>::Invoke, voidType,
                               {{"cullingGroup", osk::ByVal(builder.GetClass())},
                                {"eventsPtr", osk::ByVal(c.intptr)},
                                {"count", osk::ByVal(c.int32)}},
                               kPrivateStatic)
                       .Finalizer(&G::Finalize)
                       .Done();
}
osk::ImageRegistration s_CullingGroupPart(kCoreModuleImageName, &DefineCullingGroup, kCoreModuleServicesPart);
} // namespace

osk::Class* CullingGroupEvent::GetClass()
{
    return s_EventClass;
}

osk::Class* CullingGroup::GetClass()
{
    return s_GroupClass;
}

osk::Class* CullingGroup::GetStateChangedHandlerClass()
{
    return s_HandlerClass;
}

void CullingGroup::FinalizerFailure(CullingGroup* self)
{
    s_FinalizerFailure.Resolve()(self);
}

void CullingGroup::Finalize(osk::Object* self)
{
    // The base finaliser (the class library's object finaliser) does nothing, so an exception
    // from the report simply propagates to the finaliser thread, which logs it.
    CullingGroup* group = static_cast<CullingGroup*>(self);
    if (group->m_Ptr != 0)
        FinalizerFailure(group);
}

void CullingGroup::SendEvents(CullingGroup* cullingGroup, intptr_t eventsPtr, int32_t count)
{
    NullChecked(cullingGroup);
    if (cullingGroup->m_OnStateChanged == nullptr || count <= 0)
        return;
    CullingGroupEvent* events = reinterpret_cast<CullingGroupEvent*>(eventsPtr);
    for (int32_t i = 0; i < count; ++i)
    {
        osk::Delegate* handler = NullChecked(cullingGroup->m_OnStateChanged);
        void* args[] = {&events[i]};
        osk::InvokeDelegate(handler, args, nullptr);
    }
}
} // namespace TevraEngine
