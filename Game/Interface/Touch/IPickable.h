#pragma once
// Game.IPickable: a component that the world picker can pick. Among the candidates around a
// touch the highest priority wins; the transform's position breaks ties (nearest first) and
// gives the height a drag moves along. The layer and tag let listeners tell sides and kinds apart.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct IPickable : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t GetPickPriority();
    TevraEngine::Transform* GetPickTransform();
    int32_t GetPickLayer();
    osk::String* GetPickTag();
};
} // namespace Game
