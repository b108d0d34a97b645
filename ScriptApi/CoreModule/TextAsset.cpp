/*
 * Reads an asset's text through one engine call that both the getter and the virtual ToString
 * resolve and forward to, then declares the two methods to the script runtime; no text is cached
 * here.
 */
#include "ScriptApi/CoreModule/TextAsset.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// Both members make the same call.
InternalCall<osk::String* (*)(osk::Object*)> s_GetText("TevraEngine.TextAsset::get_text()");
} // namespace

osk::String* TextAsset::get_text(TextAsset* self)
{
    return s_GetText.Resolve()(self);
}

osk::String* TextAsset::ToString(TextAsset* self)
{
    return s_GetText.Resolve()(self);
}

OSK_DEFINE_CLASS(TextAsset, kCoreModuleImageName, "TevraEngine")
{
    OSK_METHOD(get_text, osk::kReceiverFirst);
    OSK_METHOD(ToString, osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
