/*
 * Passes property names to the engine and returns its identifiers; no table of names is kept here.
 */
#include "ScriptApi/CoreModule/Shader.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<int32_t (*)(osk::String*)> s_PropertyToID("TevraEngine.Shader::PropertyToID(System.String)");
} // namespace

void Shader::Ctor(Shader* self)
{
    Object::Ctor(self);
}

int32_t Shader::PropertyToID(osk::String* name)
{
    return s_PropertyToID.Resolve()(name);
}

OSK_DEFINE_CLASS(Shader, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    // The private constructor keeps ordinary script code from creating a Shader with "new".
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(PropertyToID, "name");
}
} // namespace TevraEngine
