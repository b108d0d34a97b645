/*
 * Passes a kernel name to the engine through one internal call, resolved by its full signature,
 * and returns the index it answers; the sealed script class is declared below.
 */
#include "ScriptApi/CoreModule/ComputeShader.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<int32_t (*)(osk::Object*, osk::String*)>
    s_FindKernel("TevraEngine.ComputeShader::FindKernel(System.String)");
} // namespace

int32_t ComputeShader::FindKernel(ComputeShader* self, osk::String* name)
{
    return s_FindKernel.Resolve()(self, name);
}

OSK_DEFINE_CLASS(ComputeShader, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(FindKernel, "name", osk::kReceiverFirst);
}
} // namespace TevraEngine
