/*
 * Keeps one script delegate in a static slot and calls it when the engine sends a transform whose
 * driven properties must be reapplied. Scripts read and replace the slot through the getter and
 * setter, and SendReapplyDrivenProperties reads the same slot on each call.
 */
#include "ScriptApi/CoreModule/RectTransform.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// A static of the class: a collector root.
osk::Object* s_ReapplyDrivenProperties = nullptr;
} // namespace

// RectTransform.ReapplyDrivenProperties, the handler's delegate class.
struct ReapplyDrivenProperties : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

OSK_DEFINE_CLASS(ReapplyDrivenProperties, kCoreModuleImageName, "TevraEngine")
{
    // Nesting makes the script name RectTransform/ReapplyDrivenProperties.
    d.NestedIn<RectTransform>();
    d.Sealed();
}

OSK_DEFINE_CLASS(RectTransform, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    // The slot is declared as a plain object pointer, so the delegate class has to be named here
    // for the field's script type.
    d.Field("reapplyDrivenProperties", &s_ReapplyDrivenProperties, osk::kPrivate,
            osk::TypeIs(&ReapplyDrivenProperties::GetClass));
    OSK_METHOD(SendReapplyDrivenProperties, "driven", osk::kPrivate);
}

osk::Class* RectTransform::GetReapplyDrivenPropertiesClass()
{
    return ReapplyDrivenProperties::GetClass();
}

osk::Delegate* RectTransform::GetReapplyDrivenProperties()
{
    return static_cast<osk::Delegate*>(s_ReapplyDrivenProperties);
}

void RectTransform::SetReapplyDrivenProperties(osk::Delegate* handler)
{
    // The slot is a collector root, so the write goes through the collector's store and not a
    // plain assignment.
    osk::StoreReference(&s_ReapplyDrivenProperties, static_cast<osk::Object*>(handler));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    osk::Delegate* handler = GetReapplyDrivenProperties();
    if (handler == nullptr)
        return;
    // The argument entry is the object reference itself, not the address of a variable holding it.
    void* args[] = {driven};
    osk::InvokeDelegate(handler, args, nullptr);
}
} // namespace TevraEngine
