#pragma once
// TevraEngine.U2D.SpriteAtlas: the script face of an engine sprite atlas, handed to the atlas
// manager's listeners and back through the delivery callback. It adds no field.
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct SpriteAtlas : Object
{
    OSK_CLASS(Object);
};
} // namespace TevraEngine
