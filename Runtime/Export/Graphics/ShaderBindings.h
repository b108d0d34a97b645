#pragma once
// Internal-call body of TevraEngine.Shader: property names to identifiers.
#include <cstdint>

namespace osk
{
struct String;
}

// The name's shader property identifier, the same for equal names for the whole run; -1 for null.
int32_t Shader_PropertyToID(osk::String* name);
