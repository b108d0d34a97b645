#include "ScriptApi/CoreModule/Shader.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

InternalCall<int32_t (*)(osk::String*)> s_PropertyToID("TevraEngine.Shader::PropertyToID(System.String)");

void DefineShader(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_Class = osk::ClassBuilder(image, "TevraEngine", "Shader", sizeof(Shader))
                  .Parent(Object::GetClass())
                  .Sealed()
                  .Method(".ctor", &osk::InstanceInvoker<&Shader::Ctor>::Invoke, osk::ByVal(c.voidClass), {},
                          osk::kMethodAttributePrivate)
                  .Method("PropertyToID", &osk::StaticInvoker<&Shader::PropertyToID>::Invoke, osk::ByVal(c.int32),
                          {{"name", osk::ByVal(c.string)}}, osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
                  .Done();
}
osk::ImageRegistration s_ShaderPart(kCoreModuleImageName, &DefineShader, kCoreModuleAssetsPart);
} // namespace

osk::Class* Shader::GetClass()
{
    return s_Class;
}

void Shader::Ctor(Shader* self)
{
    Object::Ctor(self);
}

int32_t Shader::PropertyToID(osk::String* name)
{
    return s_PropertyToID.Resolve()(name);
}
} // namespace TevraEngine
