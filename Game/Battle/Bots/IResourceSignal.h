#pragma once
// Game.IResourceSignal: what a bot module that gathers resources tells its commander: whether the
// side needs resources more than it needs ground.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct IResourceSignal : osk::Object
{
    OSK_CLASS(osk::Object);

    bool NeedsResources();
};
} // namespace Game
