#include "ScriptApi/CoreModule/RectTransform.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;
osk::Class* s_HandlerClass = nullptr;
// A static of the class: a collector root.
osk::Object* s_ReapplyDrivenProperties = nullptr;

void DefineRectTransform(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder builder(image, "TevraEngine", "RectTransform", sizeof(RectTransform));
    s_HandlerClass = osk::ClassBuilder(image, "TevraEngine", "ReapplyDrivenProperties", sizeof(osk::Delegate))
                         .NestedIn(builder.GetClass())
                         .Parent(c.multicastDelegate)
                         .Sealed()
                         .Done();
    s_Class = builder.Parent(GetCoreObjectClasses().transform)
                  .Sealed()
                  .StaticField("reapplyDrivenProperties", osk::ByVal(s_HandlerClass), &s_ReapplyDrivenProperties,
                               osk::kFieldAttributePrivate | osk::kFieldAttributeStatic)
                  .Method("SendReapplyDrivenProperties",
                          &osk::StaticInvoker<&RectTransform::SendReapplyDrivenProperties>::Invoke,
                          osk::ByVal(c.voidClass), {{"driven", osk::ByVal(builder.GetClass())}},
                          osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
                  .Done();
}
osk::ImageRegistration s_RectTransformPart(kCoreModuleImageName, &DefineRectTransform, kCoreModuleServicesPart);
} // namespace

osk::Class* RectTransform::GetClass()
{
    return s_Class;
}

osk::Class* RectTransform::GetReapplyDrivenPropertiesClass()
{
    return s_HandlerClass;
}

osk::Delegate* RectTransform::GetReapplyDrivenProperties()
{
    return static_cast<osk::Delegate*>(s_ReapplyDrivenProperties);
}

void RectTransform::SetReapplyDrivenProperties(osk::Delegate* handler)
{
    osk::StoreReference(&s_ReapplyDrivenProperties, static_cast<osk::Object*>(handler));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    osk::Delegate* handler = GetReapplyDrivenProperties();
    if (handler == nullptr)
        return;
    void* args[] = {driven};
    osk::InvokeDelegate(handler, args, nullptr);
}
} // namespace TevraEngine
