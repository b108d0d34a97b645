#include "ScriptApi/CoreModule/ComputeShader.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

InternalCall<int32_t (*)(ComputeShader*, osk::String*)>
    s_FindKernel("TevraEngine.ComputeShader::FindKernel(System.String)");

void DefineComputeShader(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_Class = osk::ClassBuilder(image, "TevraEngine", "ComputeShader", sizeof(ComputeShader))
                  .Parent(Object::GetClass())
                  .Sealed()
                  .Method("FindKernel", &osk::InstanceInvoker<&ComputeShader::FindKernel>::Invoke, osk::ByVal(c.int32),
                          {{"name", osk::ByVal(c.string)}})
                  .Done();
}
osk::ImageRegistration s_ComputeShaderPart(kCoreModuleImageName, &DefineComputeShader, kCoreModuleAssetsPart);
} // namespace

osk::Class* ComputeShader::GetClass()
{
    return s_Class;
}

int32_t ComputeShader::FindKernel(ComputeShader* self, osk::String* name)
{
    return s_FindKernel.Resolve()(self, name);
}
} // namespace TevraEngine
