#pragma once
// Game.TimeLimit: an optional stop of a scenario after some seconds of game time.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct TimeLimit : osk::Object
{
    OSK_CLASS(osk::Object);

    bool enabled;
    float seconds;

    void Ctor();
};
} // namespace Game
