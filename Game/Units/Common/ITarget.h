#pragma once
// Game.ITarget: what weapons, orders and pickers ask of anything they aim at: its layer and tag
// (which side and kind of object it is), its transform (where it is) and its sub-kind. Combat
// units answer it, and so do scene objects that can be aimed at without being units.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct ITarget : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t GetLayer();
    osk::String* GetTag();
    TevraEngine::Transform* GetTransform();
    int32_t GetSubKind();
};
} // namespace Game
