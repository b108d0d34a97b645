/*
 * Looks up a kernel of a compute shader by name and turns a failed lookup into a script exception,
 * so a script never receives a negative index.
 */
#include "Runtime/Export/ComputeShaderBindings.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Shaders/ComputeShader.h"

int32_t ComputeShader_FindKernel(osk::Object* self, osk::String* name)
{
    ComputeShader& shader = *ScriptingObjectArgument<ComputeShader>(self).GetNativeObjectOrThrow();
    // The utf8 pointer below is obtained from this marshaller, which therefore stays in scope
    // until the message has been built.
    ScriptingStringMarshaller text;
    text.Init(name);
    const char* utf8 = text.GetUtf8OrNull();
    // A missing name is reported as a null argument, separately from a name the shader doesn't
    // have.
    if (utf8 == nullptr)
        osk::RaiseArgumentNullException("name");
    const int kernel = shader.FindKernel(utf8);
    if (kernel < 0)
    {
        const core::string message = core::string("Kernel '") + utf8 + "' not found.";
        osk::RaiseArgumentException(message.c_str());
    }
    return kernel;
}
