#pragma once
// TevraEngine.Shader: the script side of shader assets; here, turning property names into the
// integer identifiers that material and shader calls take.
#include <cstdint>
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct Shader : Object
{
    OSK_CLASS(Object);

    static void Ctor(Shader* self);
    // Equal names give equal identifiers for the whole run; a null name gives -1.
    static int32_t PropertyToID(osk::String* name);
};
} // namespace TevraEngine
