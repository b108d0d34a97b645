#pragma once
// Internal-call body of TevraEngine.ComputeShader: finding a kernel by name.
#include <cstdint>

namespace osk
{
struct Object;
struct String;
} // namespace osk

// The kernel's index; a name the shader lacks raises ArgumentException "Kernel '<name>' not found.".
int32_t ComputeShader_FindKernel(osk::Object* self, osk::String* name);
