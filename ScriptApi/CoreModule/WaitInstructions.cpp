#include "ScriptApi/CoreModule/WaitInstructions.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_WaitForSeconds = nullptr;
osk::Class* s_WaitForFixedUpdate = nullptr;
osk::Class* s_WaitForEndOfFrame = nullptr;
} // namespace

void DefineWaitInstructions(osk::Image& image, osk::Class* yieldInstruction)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    s_WaitForSeconds = osk::ClassBuilder(image, "TevraEngine", "WaitForSeconds", sizeof(WaitForSeconds))
                           .Parent(yieldInstruction)
                           .Sealed()
                           .Field("m_Seconds", osk::ByVal(c.single), osk::OffsetOf(&WaitForSeconds::m_Seconds),
                                  osk::kFieldAttributePrivate)
                           .Method(".ctor", &osk::InstanceInvoker<&WaitForSeconds::Ctor>::Invoke, voidType,
                                   {{"seconds", osk::ByVal(c.single)}})
                           .Done();
    s_WaitForFixedUpdate = osk::ClassBuilder(image, "TevraEngine", "WaitForFixedUpdate", sizeof(WaitForFixedUpdate))
                               .Parent(yieldInstruction)
                               .Sealed()
                               .Method(".ctor", &osk::InstanceInvoker<&WaitForFixedUpdate::Ctor>::Invoke, voidType, {})
                               .Done();
    s_WaitForEndOfFrame = osk::ClassBuilder(image, "TevraEngine", "WaitForEndOfFrame", sizeof(WaitForEndOfFrame))
                              .Parent(yieldInstruction)
                              .Sealed()
                              .Method(".ctor", &osk::InstanceInvoker<&WaitForEndOfFrame::Ctor>::Invoke, voidType, {})
                              .Done();
}

osk::Class* WaitForSeconds::GetClass()
{
    return s_WaitForSeconds;
}

void WaitForSeconds::Ctor(WaitForSeconds* self, float seconds)
{
    YieldInstruction::Ctor(self);
    self->m_Seconds = seconds;
}

osk::Class* WaitForFixedUpdate::GetClass()
{
    return s_WaitForFixedUpdate;
}

void WaitForFixedUpdate::Ctor(WaitForFixedUpdate* self)
{
    YieldInstruction::Ctor(self);
}

osk::Class* WaitForEndOfFrame::GetClass()
{
    return s_WaitForEndOfFrame;
}

void WaitForEndOfFrame::Ctor(WaitForEndOfFrame* self)
{
    YieldInstruction::Ctor(self);
}
} // namespace TevraEngine
