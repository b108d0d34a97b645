#pragma once
// Game.RendererGroup: switches a set of renderers on or off together.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct RendererGroup : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> renderers; // Renderer[]

    void Ctor();
    void SetEnabled(bool enabled);
};

// Every present renderer of the array (Renderer[], or null) switched on or off.
void EnableRenderers(osk::Array* renderers, bool enabled);
} // namespace Game
