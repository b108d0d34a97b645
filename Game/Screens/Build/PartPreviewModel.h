#pragma once
// Game.PartPreviewModel: the model of one mech part on the build screen's stand: its normal
// renderers, or its locked renderer alone while the part is not available.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct PartPreviewModel : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> normalRenderers; // Renderer[]
    osk::Ref<TevraEngine::Renderer> lockedRenderer;

    void Ctor();
    void SetShown(bool shown);
    void SetLocked(bool locked);
};
} // namespace Game
