#pragma once
// TevraEngine.ComputeShader: the script side of compute shader assets; here, finding a kernel.
#include <cstdint>
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct ComputeShader : Object
{
    OSK_CLASS(Object);

    // The kernel's index; a name the shader lacks raises ArgumentException.
    static int32_t FindKernel(ComputeShader* self, osk::String* name);
};
} // namespace TevraEngine
