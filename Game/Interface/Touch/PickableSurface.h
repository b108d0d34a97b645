#pragma once
// Game.PickableSurface: makes a piece of the map itself (the ground, a build site) pickable by
// the world picker, so that touches on it become taps, drags and drop targets. Its priority is
// below every unit's by default, so a unit standing near the touch wins; its layer and tag are
// those of its game object.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct PickableSurface : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t priority;

    void Ctor();
    int32_t GetPickPriority();
    TevraEngine::Transform* GetPickTransform();
    int32_t GetPickLayer();
    osk::String* GetPickTag();
};
} // namespace Game
