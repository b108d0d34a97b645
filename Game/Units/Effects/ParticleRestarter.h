#pragma once
// Game.ParticleRestarter: clears and replays a list of particle systems, children included.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ParticleRestarter : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::ListObject> systems; // List<ParticleSystem>

    void Ctor();
    void Restart();
};
} // namespace Game
