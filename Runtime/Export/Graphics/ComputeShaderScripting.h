#pragma once
// The engine side of looking up a compute kernel for script code.
//
//   ScriptingExceptionPtr exception = SCRIPTING_NULL;
//   const int kernel = ComputeShaderScripting::FindKernel(shader, "CSMain", &exception);
//
// Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

class ComputeShader;

namespace ComputeShaderScripting
{
// The index of the kernel of that name in the running device's variant; for a name the shader
// lacks, -1 with *exception set to System.ArgumentException "Kernel '<name>' not found.".
int FindKernel(const ComputeShader& shader, const char* name, ScriptingExceptionPtr* exception);
} // namespace ComputeShaderScripting
