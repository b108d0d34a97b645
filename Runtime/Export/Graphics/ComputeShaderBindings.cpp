/*
 * Resolves a kernel name for script code: unwraps the shader, marshals the name to UTF-8, asks
 * ComputeShaderScripting for the index and raises the exception it hands back.
 */
#include "Runtime/Export/Graphics/ComputeShaderBindings.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Export/Graphics/ComputeShaderScripting.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Shaders/ComputeShader.h"

int32_t ComputeShader_FindKernel(osk::Object* self, osk::String* name)
{
    ComputeShader& shader = *ScriptingObjectArgument<ComputeShader>(self).GetNativeObjectOrThrow();
    ScriptingStringMarshaller text;
    text.Init(name);
    const char* utf8 = text.GetUtf8OrNull();
    // The lookup formats the name into its error text, so a null has to stop here.
    if (utf8 == nullptr)
        osk::RaiseArgumentNullException("name");
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    const int kernel = ComputeShaderScripting::FindKernel(shader, utf8, &exception);
    // Failure arrives through the exception, so the script gets a raised error instead of a
    // negative index.
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return kernel;
}
