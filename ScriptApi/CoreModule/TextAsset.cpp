#include "ScriptApi/CoreModule/TextAsset.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

// Both members make the same call.
InternalCall<osk::String* (*)(osk::Object*)> s_GetText("TevraEngine.TextAsset::get_text()");

void DefineTextAsset(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    const osk::Type* string = osk::ByVal(c.string);
    s_Class = osk::ClassBuilder(image, "TevraEngine", "TextAsset", sizeof(TextAsset))
                  .Parent(Object::GetClass())
                  .Method("get_text", &osk::InstanceInvoker<&TextAsset::get_text>::Invoke, string, {})
                  .Method("ToString", &osk::InstanceInvoker<&TextAsset::ToString>::Invoke, string, {}, kPublicVirtual)
                  .Done();
}
osk::ImageRegistration s_TextAssetPart(kCoreModuleImageName, &DefineTextAsset, kCoreModuleAssetsPart);
} // namespace

osk::Class* TextAsset::GetClass()
{
    return s_Class;
}

osk::String* TextAsset::get_text(TextAsset* self)
{
    return s_GetText.Resolve()(self);
}

osk::String* TextAsset::ToString(TextAsset* self)
{
    return s_GetText.Resolve()(self);
}
} // namespace TevraEngine
