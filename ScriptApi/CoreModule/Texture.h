#pragma once
// TevraEngine.Texture, the base of the texture classes, and TevraEngine.Texture2D: here only what
// materials hand out and take; they add no field.
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct Texture : Object
{
    OSK_CLASS(Object);
};

struct Texture2D : Texture
{
    OSK_CLASS(Texture);
};
} // namespace TevraEngine
