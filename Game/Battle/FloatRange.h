#pragma once
// Game.FloatRange: a minimum and a maximum float, set up with the scene or the game's data.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct FloatRange : osk::Object
{
    OSK_CLASS(osk::Object);

    float minimum;
    float maximum;

    // A random value between the two.
    float GetRandom();
};
} // namespace Game
