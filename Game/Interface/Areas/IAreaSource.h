#pragma once
// Game.IAreaSource: a circular area in which the player can see: a world centre and a radius.
// The radius must not change during one rebuild of the area mask.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct IAreaSource : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 GetCentre();
    float GetRadius();
};
} // namespace Game
