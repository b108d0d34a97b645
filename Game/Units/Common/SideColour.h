#pragma once
// Game.SideColour: shows which side a unit or structure fights for by tinting its renderer's own
// material with the side's colour. The side is the one whose tag the object carries; it is looked
// at again whenever it is enabled and while the tag differs from the side last shown, since a
// pooled object may come back for the other side. Untagged, or without a side of its tag, the
// material keeps its own colour.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct SideColour : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TevraEngine::Renderer> targetRenderer; // its own object's renderer when not set
    osk::Ref<TeamInfo> side;                  // the side whose colour is shown
    osk::Ref<TevraEngine::Material> material; // the renderer's own instance, made on first tint

    // Tints with the colour of the side of the object's tag when that side changed.
    void Tint();

    // Engine messages.
    void OnEnable();
    void Update();
};
} // namespace Game
