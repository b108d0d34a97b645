/*
 * Looks a kernel up by name and turns a negative index into an exception object, which the caller
 * must raise.
 */
#include "Runtime/Export/Graphics/ComputeShaderScripting.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace ComputeShaderScripting
{
int FindKernel(const ComputeShader& shader, const char* name, ScriptingExceptionPtr* exception)
{
    const int kernel = shader.FindKernel(name);
    // A null exception pointer is allowed; the negative index is then the only sign of failure.
    if (kernel < 0 && exception != nullptr)
        *exception = Scripting::CreateArgumentException("Kernel '%s' not found.", name);
    return kernel;
}
} // namespace ComputeShaderScripting
